/* Runs a program and prints, once it has ended, its wall time, the CPU time
 * it used and its peak resident memory:
 *   wall_ms cpu_ms peak_rss_kib
 * Linux folds the spawning process's own peak into the child's at exec, so
 * this spawner is a small static C program whose peak (about 0.5 MiB) lies
 * below any program's it measures. With --term-after SECONDS the program is
 * sent SIGTERM after that time (a window that nobody dismisses).
 *
 *   startup_rusage [--term-after SECONDS] -- PROGRAM [ARGS...] */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    double termAfter = -1;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--term-after") == 0 && i + 1 < argc)
            termAfter = atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: startup_rusage [--term-after SECONDS] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    char **command = argv + i + 1;
    const double start = nowMs();
    const pid_t pid = vfork();
    if (pid == 0) {
        execv(command[0], command);
        _exit(127);
    }
    if (pid < 0) {
        perror("startup_rusage");
        return 1;
    }
    int status = 0;
    struct rusage usage;
    int termed = 0;
    for (;;) {
        const pid_t done = wait4(pid, &status, termAfter >= 0 && !termed ? WNOHANG : 0, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            perror("startup_rusage");
            return 1;
        }
        if (done == 0) {
            if (nowMs() - start >= termAfter * 1e3) {
                kill(pid, SIGTERM);
                termed = 1;
            } else {
                usleep(10000);
            }
        }
    }
    const double cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    printf("%.1f %.3f %ld\n", nowMs() - start, cpu, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

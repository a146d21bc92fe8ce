// Times two commands side by side: each run is started with posix_spawn,
// waited for, and timed with the monotonic clock from just before the spawn
// to just after the wait, so no shell or `date` process is inside the time.
// The two alternate (A B, then B A, ...) after a few warm-up runs of each, and
// the medians and means of both and their ratios A / B are printed.
//
//   spawnrunner [-n RUNS] [-w WARMUP] -- A [ARGS...] -- B [ARGS...]
//
// Both run with standard output on /dev/null; a run that does not exit with 0
// stops the measurement.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <numeric>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Command {
    std::vector<char *> argv; // ends with nullptr
    std::vector<double> times;
    std::string label;
};

double now()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds of one run, or a negative number when it did not succeed.
double runOnce(const Command &command, const posix_spawn_file_actions_t &actions)
{
    pid_t pid = 0;
    const double start = now();
    const int spawned = ::posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    if (spawned != 0) {
        std::fprintf(stderr, "spawnrunner: cannot start %s: %s\n", command.argv[0], std::strerror(spawned));
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    const double elapsed = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "spawnrunner: %s did not exit with 0\n", command.argv[0]);
        return -1;
    }
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

int usage()
{
    std::fputs("usage: spawnrunner [-n RUNS] [-w WARMUP] -- A [ARGS...] -- B [ARGS...]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 1000;
    int warmup = 50;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "-n") == 0)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-w") == 0)
            warmup = std::atoi(argv[++i]);
        else
            return usage();
    }
    Command commands[2];
    for (Command &command : commands) {
        if (i >= argc || std::strcmp(argv[i], "--") != 0)
            return usage();
        for (++i; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
            command.argv.push_back(argv[i]);
            command.label += (command.label.empty() ? "" : " ") + std::string(argv[i]);
        }
        if (command.argv.empty())
            return usage();
        command.argv.push_back(nullptr);
        const std::string &first = command.label;
        const std::size_t cut = first.rfind('/', first.find(' '));
        if (cut != std::string::npos)
            command.label = first.substr(cut + 1);
    }
    if (runs < 1 || warmup < 0)
        return usage();

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    for (int k = 0; k < warmup; ++k)
        for (const Command &command : commands)
            if (runOnce(command, actions) < 0)
                return 1;
    for (int k = 0; k < runs; ++k) {
        // Each second pair runs B first, so neither always follows the other.
        for (int j = 0; j < 2; ++j) {
            Command &command = commands[(j + k) % 2];
            const double t = runOnce(command, actions);
            if (t < 0)
                return 1;
            command.times.push_back(t);
        }
    }
    ::posix_spawn_file_actions_destroy(&actions);

    std::size_t width = 0;
    for (const Command &command : commands)
        width = std::max(width, command.label.size());
    for (const Command &command : commands)
        std::printf("%-*s  median %.3f ms  mean %.3f ms  (p10 %.3f, p90 %.3f; %d runs)\n",
                    static_cast<int>(width), command.label.c_str(), median(command.times),
                    mean(command.times), percentile(command.times, 0.1), percentile(command.times, 0.9),
                    runs);
    std::printf("ratio of medians  %.3f\n", median(commands[0].times) / median(commands[1].times));
    std::printf("ratio of means    %.3f\n", mean(commands[0].times) / mean(commands[1].times));
    return 0;
}

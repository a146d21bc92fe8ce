// Starts one program on the X display of $DISPLAY and measures it from the
// fork: the first map of a top-level window, the first drawing into it
// (X Damage), the peak resident memory at that moment and, when asked, the
// CPU time it uses over an idle period afterwards. Prints one line:
//   map_ms paint_ms peak_rss_kib idle_cpu_ms
// (idle_cpu_ms is -1 without --idle). The program is ended afterwards.
//
// startup_probe [--idle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long peakRssKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// CPU time of the whole process in nanoseconds, its ended threads included
// (a thread pool lets idle workers go after 30 s; summing the live threads'
// times would then lose theirs).
long long cpuNs(pid_t pid)
{
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int usage()
{
    std::fprintf(stderr, "usage: startup_probe [--idle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int idleSeconds = 0;
    int timeoutSeconds = 20;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--idle" && i + 1 < argc)
            idleSeconds = std::atoi(argv[++i]);
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutSeconds = std::atoi(argv[++i]);
        else if (arg == "--") {
            ++i;
            break;
        } else
            return usage();
    }
    if (i >= argc)
        return usage();

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "startup_probe: the X server has no Damage extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    // The pointer waits in the far corner, outside every window.
    xcb_warp_pointer(x, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(screen->width_in_pixels - 1),
                     static_cast<int16_t>(screen->height_in_pixels - 1));
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }

    std::set<xcb_window_t> created;
    xcb_window_t mapped = XCB_NONE;
    double mapMs = -1;
    double paintMs = -1;
    long rss = -1;
    const double deadline = start + timeoutSeconds * 1000.0;
    const int fd = xcb_get_file_descriptor(x);
    while (paintMs < 0 && nowMs() < deadline) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            if (xcb_connection_has_error(x))
                break;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 50);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "startup_probe: the program ended before it painted\n");
                return 1;
            }
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (e->parent == screen->root) {
                // Watched from its creation, so no drawing before the map is missed.
                xcb_damage_create(x, xcb_generate_id(x), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                created.insert(e->window);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (mapped == XCB_NONE && !e->override_redirect && created.count(e->window)) {
                mapped = e->window;
                mapMs = nowMs() - start;
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (mapped != XCB_NONE && e->drawable == mapped) {
                paintMs = nowMs() - start;
                rss = peakRssKib(child);
            }
        }
        free(event);
        xcb_flush(x);
    }

    long long idleNs = -1;
    if (paintMs >= 0 && idleSeconds > 0) {
        // Let the start-up settle, then count what an idle minute costs.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long long before = cpuNs(child);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const long long after = cpuNs(child);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startup_probe: the program ended while idle (%s %d)\n",
                         WIFSIGNALED(status) ? "signal" : "exit code",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
            xcb_disconnect(x);
            return 1;
        }
        if (before >= 0 && after >= 0)
            idleNs = after - before;
    }

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    if (paintMs < 0) {
        std::fprintf(stderr, "startup_probe: no window was mapped and painted in time\n");
        return 1;
    }
    std::printf("%.2f %.2f %ld %.3f\n", mapMs, paintMs, rss,
                idleNs >= 0 ? static_cast<double>(idleNs) / 1e6 : -1.0);
    return 0;
}

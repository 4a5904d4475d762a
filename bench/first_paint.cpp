// Starts a program on the current X display and watches it from outside:
// the time from launch to the first paint of its window (the first X DAMAGE
// report after which the window shows more than one colour), then its
// resident and anonymous memory a fixed time later, and the CPU time (user
// and system, all its threads) it used up to its first paint and from its
// start until it is stopped then. Prints one line:
//   paint_ms=<ms> rss_kb=<kB> anon_kb=<kB> paint_cpu_ms=<ms> cpu_ms=<ms>
// usage: first_paint [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGUMENT...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto r =
        reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's _NET_WM_PID, or 0.
pid_t windowPid(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netWmPid)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return static_cast<pid_t>(*static_cast<const uint32_t *>(xcb_get_property_value(r.get())));
}

// True when the viewable window shows at least two colours.
bool showsMoreThanOneColour(xcb_connection_t *c, xcb_window_t w)
{
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!geometry || geometry->depth < 24)
        return false;
    auto image = reply(xcb_get_image_reply(c,
                                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0,
                                                         geometry->width, geometry->height, ~0u),
                                           nullptr));
    if (!image)
        return false;
    const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    for (int i = 1; i < count; ++i) {
        if ((pixels[i] ^ pixels[0]) & 0xFFFFFF)
            return true;
    }
    return false;
}

// The CPU time the program's threads alive now have used, in milliseconds
// (the scheduler's own count, to the nanosecond).
double threadsCpuMs(pid_t pid)
{
    double ns = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double runtime = 0;
        if (schedstat >> runtime)
            ns += runtime;
    }
    return ns / 1e6;
}

long statusKb(pid_t pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Ends the program and every helper it started in its process group, so
// that none of them runs on into the next launch. Returns the CPU time the
// program itself used, in milliseconds.
double stop(pid_t pid)
{
    kill(-pid, SIGTERM);
    rusage usage{};
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = wait4(pid, nullptr, WNOHANG, &usage) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    if (!ended)
        wait4(pid, nullptr, 0, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char *argv[])
{
    int settleMs = 1500, timeoutMs = 20000, first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; first += 2) {
        if (first + 1 >= argc)
            return 2;
        if (std::strcmp(argv[first], "--settle-ms") == 0)
            settleMs = std::atoi(argv[first + 1]);
        else if (std::strcmp(argv[first], "--timeout-ms") == 0)
            timeoutMs = std::atoi(argv[first + 1]);
        else
            return 2;
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGUMENT...]\n",
                     argv[0]);
        return 2;
    }

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // in effect from here

    const Clock::time_point launched = Clock::now();
    pid_t pid = 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // a group of its own
    if (posix_spawnp(&pid, argv[first + 1], nullptr, &attributes, argv + first + 1, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[first + 1]);
        return 1;
    }

    std::map<xcb_window_t, xcb_damage_damage_t> watched;
    std::map<xcb_window_t, bool> ours;
    double paintMs = -1, paintCpuMs = -1;
    const Clock::time_point deadline = launched + std::chrono::milliseconds(timeoutMs);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (paintMs < 0 && Clock::now() < deadline) {
        xcb_generic_event_t *event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            poll(&fd, 1, 50);
            continue;
        }
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == root && !watched.count(created->window)) {
                const xcb_damage_damage_t d = xcb_generate_id(c);
                xcb_damage_create(c, d, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
                watched[created->window] = d;
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const Clock::time_point seen = Clock::now();
            const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            const xcb_window_t w = notify->drawable;
            auto known = ours.find(w);
            if (known == ours.end())
                known = ours.emplace(w, windowPid(c, w, netWmPid) == pid).first;
            if (known->second && showsMoreThanOneColour(c, w)) {
                paintMs = std::chrono::duration<double, std::milli>(seen - launched).count();
                paintCpuMs = threadsCpuMs(pid);
            } else {
                xcb_damage_subtract(c, notify->damage, XCB_NONE, XCB_NONE);  // report the next
            }
            xcb_flush(c);
        }
        free(event);
    }
    if (paintMs < 0) {
        std::fprintf(stderr, "no paint within %d ms\n", timeoutMs);
        stop(pid);
        return 1;
    }

    std::this_thread::sleep_until(launched + std::chrono::duration<double, std::milli>(paintMs) +
                                  std::chrono::milliseconds(settleMs));
    const long rss = statusKb(pid, "VmRSS"), anon = statusKb(pid, "RssAnon");
    const double cpuMs = stop(pid);
    xcb_disconnect(c);
    std::printf("paint_ms=%.2f rss_kb=%ld anon_kb=%ld paint_cpu_ms=%.1f cpu_ms=%.1f\n", paintMs,
                rss, anon, paintCpuMs, cpuMs);
    return rss < 0 ? 1 : 0;
}

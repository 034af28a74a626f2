// Starts a picture viewer and waits for its picture on screen. The root
// window is read every few milliseconds and its distinct colours counted (a
// window's chrome and text hold a few hundred; a realistic picture, even
// reduced, hundreds of thousands). Once the count has stayed the same for
// SETTLE seconds and is at least MIN_COLOURS, the screen is final; the
// picture counts as painted at the first frame that held 90 % of the final
// count (a program that shows a rough or partial picture first is timed to
// its finished frame, one that shows it at once to that frame). Prints the
// milliseconds from the start to that frame and the program's resident and
// peak resident memory once settled; then ends the program (SIGTERM, then
// SIGKILL after 5 s). With MIN_COLOURS 0 it only waits SETTLE seconds (the
// idle footprint).
//
//   viewer-paint-probe MIN_COLOURS SETTLE TIMEOUT PROGRAM [ARGUMENTS...]
//
// Output: "painted_ms=N colours=N rss_kb=N peak_kb=N" (painted_ms=-1 when
// no picture settled on screen within TIMEOUT seconds).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Distinct 24-bit colours of the screen.
long distinctColours(Display* display, Window root, int width, int height,
                     std::vector<uint64_t>& seen) {
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    std::fill(seen.begin(), seen.end(), 0);
    long count = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = row[x] & 0xffffff;
            uint64_t& word = seen[c >> 6];
            const uint64_t bit = uint64_t{1} << (c & 63);
            if (!(word & bit)) {
                word |= bit;
                ++count;
            }
        }
    }
    XDestroyImage(image);
    return count;
}

// A "Name: 1234 kB" line of /proc/PID/status, in kB.
long statusKb(pid_t pid, const char* name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(status, line))
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(
            stderr,
            "usage: viewer-paint-probe MIN_COLOURS SETTLE TIMEOUT PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const long enough = std::strtol(argv[1], nullptr, 10);
    const double settle = std::strtod(argv[2], nullptr);
    const double timeout = std::strtod(argv[3], nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "viewer-paint-probe: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    std::vector<uint64_t> seen((1u << 24) / 64);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    if (pid < 0) return 2;

    long painted = -1;
    long colours = 0;
    if (enough > 0) {
        struct Frame {
            long ms;
            long colours;
        };
        std::vector<Frame> frames;
        const auto until = start + std::chrono::duration<double>(timeout);
        Clock::time_point changed = start;
        bool settled = false;
        while (Clock::now() < until) {
            // A frame seen here was on screen when the read began.
            const Clock::time_point now = Clock::now();
            const long count =
                distinctColours(display, root, attributes.width, attributes.height, seen);
            if (count != colours || frames.empty()) {
                frames.push_back(
                    {static_cast<long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(now - start)
                             .count()),
                     count});
                colours = count;
                changed = now;
            } else if (count >= enough && now - changed >= std::chrono::duration<double>(settle)) {
                settled = true;
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "viewer-paint-probe: %s ended before painting\n", argv[4]);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (settled)
            for (const Frame& frame : frames)
                if (frame.colours * 10 >= colours * 9) {
                    painted = frame.ms;
                    break;
                }
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    }
    const long rss = statusKb(pid, "VmRSS");
    const long peak = statusKb(pid, "VmHWM");
    std::printf("painted_ms=%ld colours=%ld rss_kb=%ld peak_kb=%ld\n", painted, colours, rss, peak);
    std::fflush(stdout);
    end(pid);
    XCloseDisplay(display);
    return painted < 0 && enough > 0 ? 1 : 0;
}

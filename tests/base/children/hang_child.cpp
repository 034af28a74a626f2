// A small program of the project that runs the application's main loop with
// crash reports installed, blocks the loop in blockMainLoop for three seconds,
// then lets it turn again for a while and quits, saying on standard output
// "recovered, <n> hang report(s)". The test sets the watchdog's time shorter
// than the block through VXR_HANG_SECONDS.
//   hang_child <bundle folder>
#include <time.h>

#include <QTimer>
#include <cstdio>
#include <memory>

#include "base/MCApplication4.h"
#include "platform/Bundle.h"
#include "platform/HangWatchdog.h"
#include "platform/ui/Application.h"

// Stays on the main thread for `milliseconds`, as a long computation would;
// kept out of line so that it names a frame of this program.
__attribute__((noinline)) void blockMainLoop(int milliseconds);
void blockMainLoop(int milliseconds) {
    struct timespec now, end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += milliseconds / 1000;
    end.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_nsec -= 1000000000L;
        ++end.tv_sec;
    }
    do {
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec < end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec < end.tv_nsec));
    asm volatile("" ::: "memory");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: hang_child BUNDLE\n");
        return 2;
    }
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(argv[1]));
    MCApplication4 app;
    if (!app.InstallCrashReports()) return 3;
    if (!app.AppInitialisation()) return 4;
    platform::Application::initializeToolkit(argc, argv);
    QTimer::singleShot(300, [] {
        blockMainLoop(3000);
        QTimer::singleShot(1500, [] { platform::Application::shared().terminate(nullptr); });
    });
    const int code = platform::Application::shared().run();
    printf("recovered, %d hang report(s)\n", platform::hangReportsWritten());
    app.AppTermination();
    return code;
}

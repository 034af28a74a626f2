// A small program of the project that starts the application object in the
// world given on its command line and then dies from SIGSEGV, leaving a crash
// report for the next start to collect. With "--wait", it says "ready" on
// standard output once started and dies only when its standard input ends, so
// that a test can make several die together.
//   crash_child <bundle folder> [--wait]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/MCApplication4.h"
#include "platform/Bundle.h"

// Kept out of line and exported so that the backtrace names a function of this program.
__attribute__((noinline)) void crashHere();
void crashHere() {
    raise(SIGSEGV);
    // Keeps the call from becoming a jump that would hide this frame.
    asm volatile("" ::: "memory");
}

int main(int argc, char** argv) {
    const bool wait = argc == 3 && std::string(argv[2]) == "--wait";
    if (argc != 2 && !wait) {
        fprintf(stderr, "usage: crash_child BUNDLE [--wait]\n");
        return 2;
    }
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(argv[1]));
    MCApplication4 app;
    if (!app.InstallCrashReports()) return 3;
    if (!app.AppInitialisation()) return 4;
    if (wait) {
        if (write(1, "ready\n", 6) != 6) return 5;
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
    }
    crashHere();
    return 0;
}

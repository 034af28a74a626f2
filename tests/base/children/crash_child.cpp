// A small program of the project that starts the application object in the
// world given on its command line and then dies from SIGSEGV, leaving a crash
// report for the next start to collect.
//   crash_child <bundle folder>
#include <signal.h>

#include <cstdio>
#include <memory>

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
    if (argc != 2) {
        fprintf(stderr, "usage: crash_child BUNDLE\n");
        return 2;
    }
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(argv[1]));
    MCApplication4 app;
    if (!app.InstallCrashReports()) return 3;
    if (!app.AppInitialisation()) return 4;
    crashHere();
    return 0;
}

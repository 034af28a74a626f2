// A small program of the project that starts the application object in the
// world given on its command line and then dies from a fatal signal, leaving a
// crash report for the next start to collect. With "--wait", it says "ready"
// on standard output once started and dies only when its standard input ends,
// so that a test can make several die together. With "--crash=<kind>" it dies
// in one of several ways (default: raise):
//   raise   raises SIGSEGV
//   null    writes through a null pointer, in a function inlined into another
//   abort   calls abort()
//   divide  divides an integer by zero
//   thread  writes through a null pointer in a worker thread named "worker"
//   both    two worker threads write through a null pointer at the same time
//   crash_child <bundle folder> [--wait | --crash=<kind>]
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/MCApplication4.h"
#include "foundation/XCReporter.h"
#include "platform/Bundle.h"

// Kept out of line and exported so that each names a frame of this program.
__attribute__((noinline)) void crashHere();
void crashHere() {
    raise(SIGSEGV);
    // Keeps the call from becoming a jump that would hide this frame.
    asm volatile("" ::: "memory");
}

// The pointer goes through a volatile so that the compiler cannot see the null.
// The store is left to fault even in a build that checks for null pointers.
int* volatile gTarget = nullptr;

static inline __attribute__((always_inline, no_sanitize("undefined"))) void storeThrough(
    int* target, int value) {
    *target = value;
}

__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull();
void writeThroughNull() {
    storeThrough(gTarget, 42);
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void abortHere();
void abortHere() {
    abort();
}

volatile int gZero = 0;
volatile int gDividend = 7;

__attribute__((noinline, no_sanitize("undefined"))) int divideByZero();
int divideByZero() {
    const int result = gDividend / gZero;
    asm volatile("" ::: "memory");
    return result;
}

void crashInWorker() {
    std::thread worker([] {
        pthread_setname_np(pthread_self(), "worker");
        writeThroughNull();
    });
    worker.join();
}

void crashInTwoWorkers() {
    pthread_barrier_t start;
    pthread_barrier_init(&start, nullptr, 2);
    auto crash = [&start] {
        pthread_barrier_wait(&start);
        writeThroughNull();
    };
    std::thread first(crash), second(crash);
    first.join();
    second.join();
}

int main(int argc, char** argv) {
    const std::string option = argc == 3 ? argv[2] : "";
    const bool wait = option == "--wait";
    const std::string kind = option.rfind("--crash=", 0) == 0 ? option.substr(8) : "raise";
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: crash_child BUNDLE [--wait | --crash=KIND]\n");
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
    Korvel::XCReporter::Message(Korvel::XIReporter::kMessage, "last words before the %s crash",
                                kind.c_str());
    if (kind == "null")
        writeThroughNull();
    else if (kind == "abort")
        abortHere();
    else if (kind == "divide")
        return divideByZero();
    else if (kind == "thread")
        crashInWorker();
    else if (kind == "both")
        crashInTwoWorkers();
    else
        crashHere();
    return 0;
}

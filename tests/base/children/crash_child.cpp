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
//   threads the main thread writes through a null pointer while an XCThread
//           "painter" waits in waitInPainter, an XCThread "deaf" that blocks
//           every signal waits too, and a plain thread "helper" waits in
//           pauseInHelper
//   allocator  writes through a null pointer inside malloc, holding the lock
//           every later malloc waits for (exits with 6 where a sanitizer owns malloc)
//   crash_child <bundle folder> [--wait | --crash=<kind>]
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/MCApplication4.h"
#include "foundation/XCReporter.h"
#include "foundation/XCThread.h"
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

std::atomic<int> gWaiting{0};

__attribute__((noinline)) void waitInPainter();
void waitInPainter() {
    gWaiting.fetch_add(1);
    for (;;) {
        pause();
        asm volatile("" ::: "memory");
    }
}

class WaitingThread : public Korvel::XCThread {
public:
    WaitingThread(const char* name, bool deaf) : XCThread(name), mDeaf(deaf) {}
    void Run() override {
        if (mDeaf) {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
        }
        waitInPainter();
    }

private:
    bool mDeaf;
};

// A plain thread's wait, never registered for captures.
__attribute__((noinline)) void pauseInHelper();
void pauseInHelper() {
    gWaiting.fetch_add(1);
    for (;;) {
        pause();
        asm volatile("" ::: "memory");
    }
}

__attribute__((noinline)) void crashAmongThreads();
void crashAmongThreads() {
    // Never joined: the process dies with them.
    (new WaitingThread("painter", false))->Start();
    (new WaitingThread("deaf", true))->Start();
    std::thread([] {
        pthread_setname_np(pthread_self(), "helper");
        pauseInHelper();
    }).detach();
    while (gWaiting.load() < 3)
        usleep(1000);
    writeThroughNull();
    asm volatile("" ::: "memory");
}

#if defined(__SANITIZE_ADDRESS__)
#define CRASH_CHILD_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRASH_CHILD_OWN_MALLOC 0
#endif
#endif
#ifndef CRASH_CHILD_OWN_MALLOC
#define CRASH_CHILD_OWN_MALLOC 1
#endif

#if CRASH_CHILD_OWN_MALLOC
// The program's own malloc, in front of the C library's: when asked, it takes
// a lock it never gives back and faults while holding it, so that any later
// allocation in the process waits forever.
std::atomic<bool> gFaultInMalloc{false};
pthread_mutex_t gAllocatorLock = PTHREAD_MUTEX_INITIALIZER;
extern "C" void* __libc_malloc(size_t size);

__attribute__((noinline)) void faultInsideMalloc();
void faultInsideMalloc() {
    pthread_mutex_lock(&gAllocatorLock);
    writeThroughNull();
    asm volatile("" ::: "memory");
}

extern "C" void* malloc(size_t size) noexcept {
    if (gFaultInMalloc.exchange(false)) faultInsideMalloc();
    pthread_mutex_lock(&gAllocatorLock);
    void* block = __libc_malloc(size);
    pthread_mutex_unlock(&gAllocatorLock);
    return block;
}
#endif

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
    else if (kind == "threads")
        crashAmongThreads();
    else if (kind == "allocator") {
#if CRASH_CHILD_OWN_MALLOC
        (new WaitingThread("painter", false))->Start();
        while (gWaiting.load() < 1)
            usleep(1000);
        gFaultInMalloc.store(true);
        free(malloc(16));
#endif
        return 6;
    } else
        crashHere();
    return 0;
}

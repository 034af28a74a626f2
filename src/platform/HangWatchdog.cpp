#include "platform/HangWatchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "foundation/XCThread.h"
#include "platform/CrashReports.h"

namespace platform {

namespace {

std::atomic<unsigned long> gTurns{0};
std::atomic<int> gReports{0};
std::mutex gLock;
std::condition_variable gWake;
bool gStop = false;
std::thread gWatchdog;

void watch(double seconds) {
    Korvel::SetThreadName("watchdog");
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::duration<double>(seconds);
    // Looks a few times per period, at most once a second.
    const auto step = std::min<Clock::duration>(
        std::chrono::duration_cast<Clock::duration>(limit / 4), std::chrono::seconds(1));
    unsigned long seen = gTurns.load();
    auto lastTurn = Clock::now();
    bool reported = false;
    std::unique_lock<std::mutex> hold(gLock);
    while (!gWake.wait_for(hold, step, [] { return gStop; })) {
        const unsigned long turns = gTurns.load();
        const auto now = Clock::now();
        if (turns != seen) {
            seen = turns;
            lastTurn = now;
            reported = false;
        } else if (!reported && now - lastTurn >= limit) {
            // One report per hang; written without the lock, which only guards stopping.
            hold.unlock();
            if (writeHangReport(std::chrono::duration<double>(now - lastTurn).count()))
                gReports.fetch_add(1);
            hold.lock();
            reported = true;
        }
    }
}

}  // namespace

double hangWatchdogSeconds() {
    if (const char* text = getenv("VXR_HANG_SECONDS")) {
        char* end = nullptr;
        const double seconds = strtod(text, &end);
        if (end != text && *end == '\0' && seconds > 0 && seconds < 1e6) return seconds;
    }
    return 10;
}

bool startHangWatchdog(double seconds) {
    if (!(seconds > 0) || gWatchdog.joinable()) return false;
    {
        std::lock_guard<std::mutex> hold(gLock);
        gStop = false;
    }
    gWatchdog = std::thread(watch, seconds);
    return true;
}

void stopHangWatchdog() {
    if (!gWatchdog.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(gLock);
        gStop = true;
    }
    gWake.notify_all();
    gWatchdog.join();
}

void noteMainLoopTurn() {
    gTurns.fetch_add(1, std::memory_order_relaxed);
}

int hangReportsWritten() {
    return gReports.load();
}

}  // namespace platform

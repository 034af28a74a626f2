// A recursive critical region with benchmark counters. The thread that holds
// the region may enter it again and must leave it as often as it entered. The
// holder name only serves messages. Enter, Try and Exit may be called from any
// thread; the bench counters are plain values, to be used by the holder.
// Built on a recursive POSIX mutex; the region also remembers which thread holds
// it, so that a thread that does not hold it is warned and never unlocks it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace Korvel {

class XCCriticalRegion {
public:
    // Raises "Error while creating a critical region (error #n)" when the
    // system refuses the mutex.
    XCCriticalRegion();
    // Reports "Error while deleting a critical region" when the system refuses.
    virtual ~XCCriticalRegion();
    XCCriticalRegion(const XCCriticalRegion&) = delete;
    XCCriticalRegion& operator=(const XCCriticalRegion&) = delete;

    // Waits without limit; raises on a system error.
    void Enter();
    // Enters, then remembers `name` as the holder.
    void Enter(const char* name);
    // Enters without waiting: false when another thread holds the region.
    [[nodiscard]] bool Try();
    // Leaves once and forgets the holder name. A thread that does not hold the
    // region is only warned. Never raises.
    void Exit();

    void InitializeBenchTime();
    // Adds `seconds` to the accumulated time and 1 to the counter.
    void CumulateBenchTime(double seconds);
    double GetBenchTime() const { return mBenchTime; }
    double GetBenchCounter() const { return mBenchCounter; }

private:
    void TakeOwnership();

    double mBenchTime = 0;
    double mBenchCounter = 0;
    pthread_mutex_t mRegion;
    bool mHasRegion = false;
    std::string mHolderName;
    std::mutex mNameLock;  // guards mHolderName, which other threads read in warnings
    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0;  // entries of the owner; only the owner touches it
};

}  // namespace Korvel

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

/// A recursive critical region with benchmark counters. The thread that holds
/// the region may enter it again and must leave it as often as it entered; a
/// thread that does not hold it is warned and never unlocks it. The holder
/// name only serves messages. Enter(), Try() and Exit() may be called from any
/// thread; the bench counters are plain values, to be used by the holder.
class XCCriticalRegion {
public:
    /// Raises std::runtime_error `"Error while creating a critical region (error #n)"`
    /// when the system refuses the mutex.
    XCCriticalRegion();
    /// Reports the error "Error while deleting a critical region" through
    /// XCReporter when the system refuses; never raises.
    virtual ~XCCriticalRegion();
    XCCriticalRegion(const XCCriticalRegion&) = delete;
    XCCriticalRegion& operator=(const XCCriticalRegion&) = delete;

    /// Enters, waiting without limit. Raises std::runtime_error
    /// `"Error while entering in a critical region (error #n)"` on a system error.
    void Enter();
    /// Enters, then remembers `name` (null: empty) as the holder.
    void Enter(const char* name);
    /// Enters without waiting: false when another thread holds the region.
    /// Raises std::runtime_error "Error while trying to enter in a critical
    /// region (assertion failed)" on a system error.
    [[nodiscard]] bool Try();
    /// Leaves once and forgets the holder name. A thread that does not hold
    /// the region is only warned through XCReporter. Never raises.
    void Exit();

    /// Sets the accumulated time and the counter to 0.
    void InitializeBenchTime();
    /// Adds `seconds` to the accumulated time and 1 to the counter.
    void CumulateBenchTime(double seconds);
    /// The accumulated time, in seconds.
    double GetBenchTime() const { return mBenchTime; }
    /// How many times were added.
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

#include "foundation/XCCriticalRegion.h"

#include <errno.h>

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace Korvel {

XCCriticalRegion::XCCriticalRegion() {
    pthread_mutexattr_t attributes;
    int rc = pthread_mutexattr_init(&attributes);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        if (rc == 0) rc = pthread_mutex_init(&mRegion, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    if (rc != 0) KvThrow::SignalError(rc, "Error while creating a critical region");
    mHasRegion = true;
}

XCCriticalRegion::~XCCriticalRegion() {
    if (!mHasRegion || pthread_mutex_destroy(&mRegion) != 0)
        XCReporter::Error("Error while deleting a critical region");
}

void XCCriticalRegion::TakeOwnership() {
    // Called with the mutex held: only the holder counts its entries.
    if (mDepth++ == 0) mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void XCCriticalRegion::Enter() {
    int rc = pthread_mutex_lock(&mRegion);
    if (rc != 0) KvThrow::SignalError(rc, "Error while entering in a critical region");
    TakeOwnership();
}

void XCCriticalRegion::Enter(const char* name) {
    Enter();
    std::lock_guard<std::mutex> hold(mNameLock);
    mHolderName = name ? name : "";
}

bool XCCriticalRegion::Try() {
    int rc = pthread_mutex_trylock(&mRegion);
    if (rc == EBUSY) return false;
    KvThrow::IfFalse(rc == 0, "Error while trying to enter in a critical region");
    TakeOwnership();
    return true;
}

void XCCriticalRegion::Exit() {
    std::string name;
    if (mOwner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        // Only the holder may leave; the holder's name stays as it is.
        {
            std::lock_guard<std::mutex> hold(mNameLock);
            name = mHolderName;
        }
        XCReporter::Warning(
            "Error kMPInsufficientResourcesErr while exiting critical region named: %s;  the task "
            "does not own the critical region specified by mCriticalRegionID",
            name.c_str());
        return;
    }
    {
        std::lock_guard<std::mutex> hold(mNameLock);
        name.swap(mHolderName);
    }
    if (--mDepth == 0) mOwner.store(std::thread::id(), std::memory_order_relaxed);
    int rc = pthread_mutex_unlock(&mRegion);
    if (rc != 0)
        XCReporter::Warning("Error %d while exiting critical region named: %s .", rc, name.c_str());
}

void XCCriticalRegion::InitializeBenchTime() {
    mBenchTime = 0;
    mBenchCounter = 0;
}

void XCCriticalRegion::CumulateBenchTime(double seconds) {
    mBenchTime += seconds;
    mBenchCounter += 1;
}

}  // namespace Korvel

#include "foundation/XCThread.h"

#include <cxxabi.h>
#include <errno.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "foundation/KvThrow.h"
#include "foundation/ThreadStacks.h"
#include "foundation/XCReporter.h"

namespace Korvel {

namespace {

constexpr int kLowestPriority = 1;    // nice 19
constexpr int kHighestPriority = 40;  // nice -20

// Reads the priority of one thread (0: the calling one); false when refused.
bool ReadPriority(pid_t tid, int* priority) {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (nice == -1 && errno != 0) return false;
    *priority = 20 - nice;
    return true;
}

// A decimal integer read as atoi reads it, held to the int range.
int EnvironmentInteger(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The processors the calling thread may run on, or -1 with the error number.
int AvailableProcessors(int* error) {
    for (int count = 1024; count <= 65536; count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (!set) {
            *error = ENOMEM;
            return -1;
        }
        size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, set);
        int rc = sched_getaffinity(0, size, set);
        int saved = errno;
        int processors = rc == 0 ? CPU_COUNT_S(size, set) : -1;
        CPU_FREE(set);
        if (rc == 0) return processors;
        if (saved != EINVAL) {  // EINVAL: the set is too small for this machine
            *error = saved;
            return -1;
        }
    }
    *error = EINVAL;
    return -1;
}

// Reports what escapes a thread body. Cancellation unwinds through here and
// must go on. (Its exception object is not a C++ object: the null check of the
// undefined-behaviour sanitizer would flag the catch.)
template <class Body>
__attribute__((no_sanitize("null"))) void ReportEscapes(Body body) {
    try {
        body();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        XCReporter::Error("Exception in thread %s", e.what());
    } catch (...) {
        XCReporter::Error("Exception in thread %s", "unknown exception");
    }
}

}  // namespace

void SetThreadName(const char* name) {
    if (!name) return;
    char cut[16];
    size_t length = strnlen(name, sizeof cut);
    if (length == sizeof cut) {
        length = sizeof cut - 1;
        // Step back to the start of the UTF-8 character that would be split.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(cut, name, length);
    cut[length] = '\0';
    pthread_setname_np(pthread_self(), cut);
}

timespec SleepInterval(int microseconds) {
    timespec interval{};
    if (microseconds > 999999) {
        interval.tv_sec = microseconds / 1000000;
        interval.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    } else {
        interval.tv_nsec = static_cast<long>(microseconds) * 1000;
    }
    return interval;
}

// Start waits on this, on its own stack, until the new thread has entered
// Entry: the thread may delete the object as soon as Run ends.
struct XCThread::StartGate {
    std::mutex lock;
    std::condition_variable entered;
    bool isOpen = false;
    bool hasPriority = false;
    int priority = 0;
};

XCThread::XCThread(const char* name) {
    if (name) {
        size_t size = std::strlen(name) + 1;
        mName = new char[size];
        std::memcpy(mName, name, size);
    }
}

XCThread::~XCThread() {
    if (mRunning.load(std::memory_order_acquire))
        XCReporter::Error("XCThread::~XCThread - Thread must be terminated before deleting");
    if (mHasThread) pthread_detach(mThread);
    delete[] mName;
}

void* XCThread::ThreadMain(void* object) {
    XCThread* self = static_cast<XCThread*>(object);
    // The handle as Start will see it, for the naming in Entry.
    self->mThread = pthread_self();
    ReportEscapes([self] { self->Entry(); });
    return nullptr;
}

bool XCThread::OpenStartGate() {
    StartGate* gate = mGate;
    if (!gate) return true;
    mGate = nullptr;
    mTid = gettid();
    int priority = 0;
    bool hasPriority = ReadPriority(0, &priority);
    if (hasPriority) mStartPriority = priority;
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->hasPriority = hasPriority;
    gate->priority = priority;
    gate->isOpen = true;
    gate->entered.notify_one();
    return hasPriority;
}

int XCThread::Start() {
    if (mHasThread) {
        if (mRunning.load(std::memory_order_acquire)) KvThrow::Signal("Thread already running");
        ReleaseThread();
    }
    StartGate gate;
    mGate = &gate;
    mHasThread = true;
    pthread_t handle;
    int rc = pthread_create(&handle, nullptr, &XCThread::ThreadMain, this);
    if (rc != 0) {
        mGate = nullptr;
        mHasThread = false;
    }
    KvThrow::IfFalse(rc == 0, "Can't create posix thread");

    std::unique_lock<std::mutex> hold(gate.lock);
    gate.entered.wait(hold, [&gate] { return gate.isOpen; });
    if (!gate.hasPriority) {
        // The thread ends without running; the object is still ours.
        hold.unlock();
        pthread_join(handle, nullptr);
        mHasThread = false;
        KvThrow::IfFalse(false, "Failed to get thread parameter.");
    }
    // From here the thread may have ended and deleted the object.
    return gate.priority;
}

void XCThread::Entry() {
    // Crash and hang reports show this thread's stack.
    ThreadStackRegistration registration;
    mRunning.store(true, std::memory_order_release);
    SetName(mName ? mName : "XCThread");
    if (!OpenStartGate()) {
        mRunning.store(false, std::memory_order_release);
        return;
    }
    ReportEscapes([this] { Run(); });
    bool autoDelete = mAutoDelete;
    mRunning.store(false, std::memory_order_release);
    if (autoDelete) delete this;
}

void XCThread::SetName(const char* name) {
    if (IsCurrent())
        SetThreadName(name);
    else
        XCReporter::Warning("XCThread::SetName called from another thread");
}

bool XCThread::IsCurrent() const {
    return mHasThread && pthread_equal(mThread, pthread_self());
}

void XCThread::SetThreadWeight(EThreadWeight weight) {
    if (!mRunning.load(std::memory_order_acquire)) return;
    if (!mHasThread) KvThrow::Signal("Thread isn't started");
    if (mTid == 0) return;
    int current = 0;
    if (!ReadPriority(mTid, &current)) {
        if (errno == ESRCH) return;  // the thread has just ended
        KvThrow::IfFalse(false, "Failed to get thread parameter.");
    }
    int target;
    switch (weight) {
        case kWeightLowest:
            target = kLowestPriority;
            break;
        case kWeightStart:
            target = mStartPriority;
            break;
        case kWeightHalfway:
            target = (kHighestPriority + mStartPriority) / 2;
            break;
        case kWeightHighest:
            target = kHighestPriority;
            break;
        default:
            target = current;
            break;
    }
    // A thread is never raised above where it started.
    if (target > mStartPriority) target = mStartPriority;
    errno = 0;
    int rc = setpriority(PRIO_PROCESS, static_cast<id_t>(mTid), 20 - target);
    if (rc != 0 && errno == ESRCH) return;
    KvThrow::IfFalse(rc == 0, "Failed to change priority.\n");
}

void XCThread::Join() {
    if (!mHasThread) return;
    int rc = pthread_join(mThread, nullptr);
    if (rc != 0) {
        XCReporter::Error("XCThread::Join - Error when joining the thread (%d)", rc);
        return;
    }
    mHasThread = false;
}

void XCThread::Kill() {
    if (mHasThread) {
        int rc = pthread_cancel(mThread);
        if (rc != 0) XCReporter::Error("XCThread::Kill - Error when killing the thread (%d)", rc);
        pthread_detach(mThread);
        mHasThread = false;
    }
    mRunning.store(false, std::memory_order_release);
}

void XCThread::ReleaseThread() {
    if (!mHasThread) return;
    pthread_detach(mThread);
    mHasThread = false;
}

void XCThread::Sleep(int microseconds) {
    timespec interval = SleepInterval(microseconds);
    timespec remaining;
    while (nanosleep(&interval, &remaining) != 0) {
        if (errno != EINTR) KvThrow::SignalFmt("XCThread::Sleep - Error(%d)", errno);
        interval = remaining;
    }
}

int XCThread::GetCPUCount() {
    if (const char* forced = std::getenv("VXR_FORCE_CPUCOUNT")) {
        int count = EnvironmentInteger(forced);
        XCReporter::Printf("XCThread::GetCPUCount - VXR_FORCE_CPUCOUNT is defined : %d", count);
        return count;
    }
    int error = 0;
    int count = AvailableProcessors(&error);
    if (count < 0) {
        XCReporter::Warning("XCThread::GetCPUCount - Error (%d)", error);
        count = 1;
    }
    if (const char* maximum = std::getenv("VXR_MAX_CPUCOUNT")) {
        int cap = EnvironmentInteger(maximum);
        if (cap != INT_MAX) {
            XCReporter::Printf("XCThread::GetCPUCount - Max number of CPU is %d", cap);
            return count < cap ? count : cap;
        }
    }
    XCReporter::Printf("XCThread::GetCPUCount - Use real number of CPU = %d", count);
    return count;
}

}  // namespace Korvel

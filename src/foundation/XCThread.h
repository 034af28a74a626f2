// A named POSIX thread: subclass it, supply Run(), then Start() it. The owner
// thread calls Start, SetThreadWeight, Join, Kill and ReleaseThread; the object
// must outlive its thread unless SetAutoDelete(true) lets the thread delete it
// when Run ends. Exceptions never leave the thread: they are reported.
//
// Priorities. A normal Linux thread (SCHED_OTHER) has no scheduling priority of
// its own, only a nice value, so the priority used here is the thread's nice
// value on the kernel's 1..40 scale: priority = 20 - nice. 1 (nice 19) is the
// lowest and 40 (nice -20) the highest; a new thread starts with its creator's
// nice value (usually 0, priority 20). Weight 0 gives the lowest priority;
// weights 1 to 3 never go above the start priority, so they bring the thread
// back to where it started. Linux lets any thread lower its own priority, but
// going back up needs CAP_SYS_NICE or a large enough RLIMIT_NICE; without them
// that change raises "Failed to change priority.\n (assertion failed)".
#pragma once

#include <pthread.h>
#include <sys/types.h>
#include <time.h>

#include <atomic>

namespace Korvel {

/// Gives the calling thread this name in the system. Linux keeps 15 bytes: a
/// longer name is cut (never inside a UTF-8 character). A null name does nothing.
void SetThreadName(const char* name);

/// The interval XCThread::Sleep() waits for `microseconds`.
timespec SleepInterval(int microseconds);

/// A named POSIX thread: subclass it, supply Run(), then Start() it. The
/// owner thread calls Start(), SetThreadWeight(), Join(), Kill() and
/// ReleaseThread(); the object must outlive its thread unless
/// SetAutoDelete(true) lets the thread delete it when Run() ends. Exceptions
/// never leave the thread: they are reported as errors through XCReporter.
/// Started threads are registered for ThreadStacks captures while they run.
///
/// Priorities are nice values on the kernel's 1..40 scale (priority = 20 -
/// nice); a new thread starts with its creator's. A thread may always lower
/// its own priority, but raising it back needs CAP_SYS_NICE or a large enough
/// RLIMIT_NICE.
class XCThread {
public:
    /// Priorities for SetThreadWeight(). The last three never go above the
    /// start priority, so in practice they all bring the thread back to it.
    enum EThreadWeight : int {
        kWeightLowest = 0,   ///< The lowest priority (nice 19).
        kWeightStart = 1,    ///< The start priority.
        kWeightHalfway = 2,  ///< Halfway between the start priority and the highest.
        kWeightHighest = 3,  ///< The highest priority.
    };

    /// Copies the name when not null; no thread yet.
    explicit XCThread(const char* name);
    /// Reports the error "XCThread::~XCThread - Thread must be terminated
    /// before deleting" when the thread still runs; the object goes all the
    /// same (the thread is detached).
    virtual ~XCThread();
    XCThread(const XCThread&) = delete;
    XCThread& operator=(const XCThread&) = delete;

    /// The thread's body, run on the new thread.
    virtual void Run() = 0;

    /// Creates the thread and returns its start priority once it has entered
    /// Entry() (running and named). A finished previous run is released
    /// first. Raises std::runtime_error "Thread already running" while the
    /// previous run is not over, "Can't create posix thread (assertion
    /// failed)" when the system refuses a thread, and "Failed to get thread
    /// parameter. (assertion failed)" when its priority cannot be read.
    int Start();
    /// The thread body wrapper, called on the new thread: registration for
    /// stack captures, running flag, naming (the object's name, else
    /// "XCThread"), Run() with its exceptions reported, then auto-deletion.
    void Entry();

    /// Names the calling thread, only when it is this object's thread; from any
    /// other thread it warns "XCThread::SetName called from another thread".
    void SetName(const char* name);
    /// Whether the calling thread is this object's thread.
    [[nodiscard]] bool IsCurrent() const;
    /// Whether the thread deletes this object when Run() ends; off by default.
    void SetAutoDelete(bool autoDelete) { mAutoDelete = autoDelete; }
    /// Whether the thread has started and Run() has not ended; any thread.
    [[nodiscard]] bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    /// Sets the running thread's priority (nothing when it does not run); the
    /// result never goes above the start priority. Raises std::runtime_error
    /// "Failed to change priority.\n (assertion failed)" (with its line end)
    /// when the system refuses, as when raising the priority again without
    /// the right to.
    void SetThreadWeight(EThreadWeight weight);
    /// Waits for the thread to end, then forgets it; a failed wait is
    /// reported as an error and the thread kept.
    void Join();
    /// Asks for cancellation and forgets the thread; the running flag is cleared.
    void Kill();
    /// Forgets the thread, which then ends on its own (it is detached).
    void ReleaseThread();

    /// Sleeps, resuming after signals; raises std::runtime_error
    /// "XCThread::Sleep - Error(n)" on any other failure (a negative time,
    /// for one).
    static void Sleep(int microseconds);
    /// The processor count worker code should use: the environment variable
    /// "VXR_FORCE_CPUCOUNT" when set, else the processors this process may
    /// run on (1 when they cannot be read), capped by "VXR_MAX_CPUCOUNT" when
    /// set. Each call reports its answer as a message.
    static int GetCPUCount();

private:
    struct StartGate;
    static void* ThreadMain(void* object);
    bool OpenStartGate();

    pthread_t mThread{};
    bool mHasThread = false;
    int mStartPriority = 0;
    std::atomic<bool> mRunning{false};
    char* mName = nullptr;
    bool mAutoDelete = false;
    pid_t mTid = 0;              // the kernel's id of the thread, for its nice value
    StartGate* mGate = nullptr;  // Start's wait for Entry, while Start waits
};

}  // namespace Korvel

// The stacks of the process's threads, taken at a crash or a hang without
// allocating. Each thread records its own stack in a slot prepared ahead:
// CaptureThreadStacks sends every thread of the process a real-time signal
// whose handler records the thread's own return addresses in its slot. A
// thread registered itself (XCThread does for its threads; the crash reporter
// does for the main thread) has its slot for life; the others (the toolkit's,
// the libraries') are lent a free slot for the capture.
// Everything here may be called from any thread; CaptureThreadStacks and the
// listing functions are async-signal-safe, so a fatal-signal handler may use them.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace Korvel {

/// How many return addresses one thread's stack holds at most.
constexpr int kMaxStackFrames = 128;
/// How many threads can be registered at once.
constexpr int kMaxRegisteredThreads = 256;

/// One thread's stack as CaptureThreadStacks() hands it over.
struct ThreadStack {
    pid_t tid = 0;          ///< The thread's system id.
    char name[16] = {};     ///< The thread's name in the system.
    bool answered = false;  ///< False: the thread did not record its stack in time.
    int frameCount = 0;     ///< How many entries of `frames` are set.
    /// `frames[0]` is the instruction the thread was at, the others return addresses.
    uintptr_t frames[kMaxStackFrames] = {};
};

/// Registers the calling thread for captures; false when the table is full.
/// Registering twice is harmless. The first call installs the signal handler.
bool RegisterThreadStack();
/// Removes the calling thread from the table; to be called before it ends.
void UnregisterThreadStack();

/// Registers the calling thread for the scope's life; made and ended on that
/// thread.
class ThreadStackRegistration {
public:
    /// Registers the calling thread (a full table is ignored).
    ThreadStackRegistration() { RegisterThreadStack(); }
    /// Unregisters it.
    ~ThreadStackRegistration() { UnregisterThreadStack(); }
    ThreadStackRegistration(const ThreadStackRegistration&) = delete;
    ThreadStackRegistration& operator=(const ThreadStackRegistration&) = delete;
};

/// Records the calling thread's own stack into `frames` (at most
/// `maxFrames`), starting at the instruction of the signal context `context`
/// when given (a signal handler's third argument); the frames of the handler
/// itself are left out. Answers the number of frames recorded.
int RecordOwnStack(const void* context, uintptr_t* frames, int maxFrames);

/// Asks every thread of the process but the caller for its stack (the
/// registered ones, and the others in slots lent while free ones last; the
/// signal handler must have been installed by a registration) and waits for
/// the answers up to `waitMilliseconds`, then calls `visit` (on the calling
/// thread, with `context`) for each thread asked, in slot order; the stack
/// passed is valid during the call only.
/// Captures do not overlap: one that starts while another runs waits for it
/// up to the same time, then returns false without visiting anything.
bool CaptureThreadStacks(int waitMilliseconds, void (*visit)(const ThreadStack&, void*),
                         void* context);

/// Whether `tid` is registered.
bool IsThreadStackRegistered(pid_t tid);

/// Calls `visit` with the id of each thread of the process and `context`
/// (from /proc/self/task, read with raw system calls); false when the list
/// cannot be read.
bool ForEachThread(void (*visit)(pid_t tid, void*), void* context);

/// The system's name of thread `tid` of this process into `name` ("" when gone).
void ReadThreadName(pid_t tid, char (&name)[16]);

}  // namespace Korvel

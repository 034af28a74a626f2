#include "foundation/ThreadStacks.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace Korvel {

namespace {

// One registered thread: `requested` is the capture it was asked for,
// `answered` the last capture whose stack it recorded.
struct Slot {
    std::atomic<pid_t> tid{0};
    // Lent to a thread that never registered, for one capture.
    std::atomic<bool> lent{false};
    std::atomic<unsigned> requested{0};
    std::atomic<unsigned> answered{0};
    ThreadStack stack;
};
Slot gSlots[kMaxRegisteredThreads];
std::atomic<unsigned> gGeneration{0};
std::atomic<bool> gCapturing{false};
// The stack handed over for a thread that did not answer; captures do not overlap.
ThreadStack gNoAnswer;
int gSignal = 0;
std::once_flag gInstalled;

pid_t currentTid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

uintptr_t programCounter(const void* context) {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.pc;
#else
    return 0;
#endif
}

void onStackRequest(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    const pid_t self = currentTid();
    for (Slot& slot : gSlots) {
        if (slot.tid.load(std::memory_order_acquire) != self) continue;
        const unsigned generation = slot.requested.load(std::memory_order_acquire);
        // A request answered already (a late second signal) leaves the stack alone.
        if (generation != 0 && slot.answered.load(std::memory_order_acquire) != generation) {
            slot.stack.tid = self;
            prctl(PR_GET_NAME, slot.stack.name, 0, 0, 0);
            slot.stack.name[sizeof slot.stack.name - 1] = '\0';
            slot.stack.frameCount = RecordOwnStack(context, slot.stack.frames, kMaxStackFrames);
            slot.stack.answered = true;
            slot.answered.store(generation, std::memory_order_release);
        }
        break;
    }
    errno = savedErrno;
}

void installHandler() {
    gSignal = SIGRTMIN + 5;
    // The unwinder is loaded by its first use; not inside a handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
    struct sigaction action = {};
    action.sa_sigaction = onStackRequest;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(gSignal, &action, nullptr);
}

// Lends a free slot to `tid` when it has none (a thread of the toolkit or of
// a library, which never registers), so that the capture asks it too.
void lendSlot(pid_t tid, void* caller) {
    if (tid == *static_cast<const pid_t*>(caller) || IsThreadStackRegistered(tid)) return;
    for (Slot& slot : gSlots) {
        pid_t expected = 0;
        if (slot.tid.compare_exchange_strong(expected, tid, std::memory_order_acq_rel)) {
            slot.lent.store(true, std::memory_order_release);
            return;
        }
    }
}

long long monotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void pauseOneMillisecond() {
    const struct timespec pause = {0, 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// Appends the decimal digits of `value` to `text` at `length`.
size_t appendNumber(char* text, size_t length, long long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    while (n > 0)
        text[length++] = digits[--n];
    text[length] = '\0';
    return length;
}

}  // namespace

bool RegisterThreadStack() {
    std::call_once(gInstalled, installHandler);
    const pid_t self = currentTid();
    for (Slot& slot : gSlots) {
        // A slot lent to this thread by a capture becomes its own.
        if (slot.tid.load(std::memory_order_acquire) == self) {
            slot.lent.store(false, std::memory_order_release);
            return true;
        }
    }
    for (Slot& slot : gSlots) {
        pid_t expected = 0;
        if (slot.tid.compare_exchange_strong(expected, self, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void UnregisterThreadStack() {
    const pid_t self = currentTid();
    for (Slot& slot : gSlots) {
        pid_t expected = self;
        if (slot.tid.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
    }
}

bool IsThreadStackRegistered(pid_t tid) {
    if (tid == 0) return false;
    for (const Slot& slot : gSlots)
        if (slot.tid.load(std::memory_order_acquire) == tid) return true;
    return false;
}

int RecordOwnStack(const void* context, uintptr_t* frames, int maxFrames) {
    void* found[kMaxStackFrames];
    const int count = backtrace(found, kMaxStackFrames);
    const uintptr_t pc = programCounter(context);
    int first = 0;
    while (first < count && reinterpret_cast<uintptr_t>(found[first]) != pc)
        ++first;
    int n = 0;
    if (first == count) {
        // The unwinder did not get through the signal frame: the instruction
        // alone, or without a context everything beyond this function.
        if (pc && n < maxFrames) frames[n++] = pc;
        first = pc ? count : 1;
    }
    for (int i = first; i < count && n < maxFrames; ++i)
        frames[n++] = reinterpret_cast<uintptr_t>(found[i]);
    return n;
}

bool CaptureThreadStacks(int waitMilliseconds, void (*visit)(const ThreadStack&, void*),
                         void* context) {
    const long long deadline = monotonicMilliseconds() + waitMilliseconds;
    while (gCapturing.exchange(true, std::memory_order_acquire)) {
        if (monotonicMilliseconds() >= deadline) return false;
        pauseOneMillisecond();
    }
    const unsigned generation = gGeneration.fetch_add(1) + 1;
    pid_t self = currentTid();
    const pid_t process = getpid();
    // The threads that never registered are asked too, in slots lent for
    // this capture (as far as the table has room).
    if (gSignal != 0) ForEachThread(lendSlot, &self);
    pid_t asked[kMaxRegisteredThreads];
    for (int i = 0; i < kMaxRegisteredThreads; ++i) {
        Slot& slot = gSlots[i];
        asked[i] = slot.tid.load(std::memory_order_acquire);
        if (asked[i] == 0 || asked[i] == self) {
            asked[i] = 0;
            continue;
        }
        slot.requested.store(generation, std::memory_order_release);
        if (syscall(SYS_tgkill, process, asked[i], gSignal) != 0) asked[i] = 0;  // gone
    }
    const long long answerDeadline = monotonicMilliseconds() + waitMilliseconds;
    for (;;) {
        bool waiting = false;
        for (int i = 0; i < kMaxRegisteredThreads && !waiting; ++i)
            waiting =
                asked[i] != 0 && gSlots[i].answered.load(std::memory_order_acquire) != generation;
        if (!waiting || monotonicMilliseconds() >= answerDeadline) break;
        pauseOneMillisecond();
    }
    for (int i = 0; i < kMaxRegisteredThreads; ++i) {
        if (asked[i] == 0) continue;
        Slot& slot = gSlots[i];
        if (slot.answered.load(std::memory_order_acquire) == generation) {
            slot.stack.tid = asked[i];
            if (slot.stack.frameCount > kMaxStackFrames) slot.stack.frameCount = kMaxStackFrames;
            visit(slot.stack, context);
        } else {
            gNoAnswer.tid = asked[i];
            gNoAnswer.answered = false;
            gNoAnswer.frameCount = 0;
            ReadThreadName(asked[i], gNoAnswer.name);
            visit(gNoAnswer, context);
        }
    }
    for (Slot& slot : gSlots) {
        if (!slot.lent.exchange(false, std::memory_order_acq_rel)) continue;
        slot.requested.store(0, std::memory_order_release);
        slot.tid.store(0, std::memory_order_release);
    }
    gCapturing.store(false, std::memory_order_release);
    return true;
}

bool ForEachThread(void (*visit)(pid_t tid, void*), void* context) {
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode, offset, record length, type, name.
            unsigned short length;
            memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            long long tid = 0;
            bool digits = *name != '\0';
            for (const char* c = name; *c && digits; ++c) {
                digits = *c >= '0' && *c <= '9';
                tid = tid * 10 + (*c - '0');
            }
            if (digits && tid > 0) visit(static_cast<pid_t>(tid), context);
            if (length == 0) break;
            at += length;
        }
    }
    close(fd);
    return true;
}

void ReadThreadName(pid_t tid, char (&name)[16]) {
    name[0] = '\0';
    char path[64] = "/proc/self/task/";
    size_t length = appendNumber(path, strlen(path), tid);
    memcpy(path + length, "/comm", 6);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t n = read(fd, name, sizeof name - 1);
    close(fd);
    size_t end = n > 0 ? static_cast<size_t>(n) : 0;
    while (end > 0 && name[end - 1] == '\n')
        --end;
    name[end] = '\0';
}

}  // namespace Korvel

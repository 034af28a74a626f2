/*
 * Exercises XCThread and its helpers through a Worker subclass whose Run calls a body supplied by
 * the test. Start launches a thread that goes through Entry, which names the thread and reports
 * whatever Run throws, while Join, Kill, IsRunning and SetAutoDelete manage the thread's life.
 * Tests pass data between the test thread and the body through captured locals and one-shot
 * Signals. A RecordingReporter pushed as the process default collects every message, so each test
 * can require an exact list. Further groups check thread weights against the worker's nice value,
 * how Sleep times are split, and how GetCPUCount reads two environment variables and the affinity
 * mask.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "ThreadsTestSupport.h"
#include "foundation/XCReporter.h"
#include "foundation/XCThread.h"

using Korvel::XCThread;
using Korvel::XIReporter;
using threadstest::RecordingReporter;
using threadstest::Signal;

namespace {

// A thread whose body is given by the test.
class Worker : public XCThread {
public:
    // The name goes to XCThread as it is and may be null, as in the naming cases. An empty body
    // makes Run return at once, as in the weight and ended-thread tests.
    explicit Worker(const char* name, std::function<void()> body = {})
        : XCThread(name), body(std::move(body)) {}
    void Run() override {
        if (body) body();
    }
    std::function<void()> body;
};

// Linux keeps at most 15 bytes plus the terminator, so 64 bytes is always enough.
std::string CurrentThreadName() {
    char name[64] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// On Linux, PRIO_PROCESS with 0 reads the nice value of the calling thread, not of the whole
// process, so a body can read its own.
int OwnNice() {
    return getpriority(PRIO_PROCESS, 0);
}

// Messages from worker threads reach the process default reporter.
class ThreadTest : public ::testing::Test {
protected:
    // Declared before scope, so it is built first and destroyed last, and the push never points at
    // a dead reporter.
    RecordingReporter reporter;
    Korvel::XStPushReporter scope{&reporter, true};
};

TEST_F(ThreadTest, RunsBodyOnItsOwnThreadAndJoins) {
    std::thread::id bodyThread;
    Worker worker("worker", [&] { bodyThread = std::this_thread::get_id(); });
    // Start answers the new thread's priority on a 20-minus-nice scale: a creator at nice 0 gives
    // 20, and one at nice 5 gives 15.
    int startPriority = worker.Start();
    worker.Join();

    EXPECT_NE(bodyThread, std::thread::id());
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    EXPECT_EQ(startPriority, 20 - OwnNice()) << "a new thread starts at its creator's priority";
    EXPECT_FALSE(worker.IsRunning());
    // Join and Kill after the end are harmless.
    worker.Join();
    worker.Kill();
    // An empty list also shows that a normal start and end through Entry raise no warning.
    EXPECT_TRUE(reporter.messages().empty());
}

TEST_F(ThreadTest, EntryNamesTheThreadAfterTheObject) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Render worker", "Render worker"},
        {nullptr, "XCThread"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNO"},  // Linux keeps 15 bytes
    };
    // Each row builds and joins its own Worker and reads the name inside that thread's body, where
    // Entry set it before Run. A null name falls back to XCThread.
    for (const Case& c : cases) {
        std::string seen;
        Worker worker(c.name, [&] { seen = CurrentThreadName(); });
        worker.Start();
        worker.Join();
        EXPECT_EQ(seen, c.expected) << (c.name ? c.name : "null");
    }
    EXPECT_TRUE(reporter.messages().empty());
}

// SetThreadName cuts at 15 bytes but never splits a UTF-8 character. 14 ASCII bytes plus the
// two-byte é make 16, so é goes and 14 bytes stay. With 13 ASCII bytes, é ends exactly at byte 15
// and stays, and only z goes.
TEST(ThreadNameTest, CutsLongNamesWithoutSplittingCharacters) {
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"short", "short"},
        {"exactly15bytes!", "exactly15bytes!"},
        {"sixteen bytes...", "sixteen bytes.."},
        {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},  // é would straddle byte 15
        {"abcdefghijklm\xC3\xA9z", "abcdefghijklm\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string seen;
        // A plain std::thread is used, so nothing but SetThreadName renames it.
        std::thread([&] {
            Korvel::SetThreadName(c.name.c_str());
            seen = CurrentThreadName();
        }).join();
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// The body waits on release, so the foreign SetName surely comes first. self is filled in after
// construction because the lambda needs the object that stores it.
TEST_F(ThreadTest, SetNameFromAnotherThreadOnlyWarns) {
    Signal renamed, release;
    std::string nameAfterForeignCall, nameAfterOwnCall;
    Worker* self = nullptr;
    Worker worker("original", [&] {
        release.wait();
        nameAfterForeignCall = CurrentThreadName();
        self->SetName("renamed");
        nameAfterOwnCall = CurrentThreadName();
    });
    self = &worker;
    worker.Start();
    EXPECT_FALSE(worker.IsCurrent());
    // Called from the test thread while the worker runs: the name must stay as it was, and only a
    // warning is reported.
    worker.SetName("intruder");
    release.open();
    worker.Join();

    EXPECT_EQ(nameAfterForeignCall, "original");
    EXPECT_EQ(nameAfterOwnCall, "renamed");
    EXPECT_EQ(reporter.messages(),
              (std::vector<std::pair<XIReporter::EMsgType, std::string>>{
                  {XIReporter::kWarning, "XCThread::SetName called from another thread"}}));
}

// The body blocks on release, so the second Start surely finds the thread running.
TEST_F(ThreadTest, StartWhileRunningRaisesAndRestartsOnceEnded) {
    Signal release;
    std::atomic<int> runs{0};
    Worker worker("twice", [&] {
        ++runs;
        release.wait();
    });
    worker.Start();
    EXPECT_TRUE(worker.IsRunning());
    try {
        worker.Start();
        ADD_FAILURE() << "Start on a running thread must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Thread already running");
    }
    release.open();
    // Wait for the end of the run without joining: Start drops the old thread.
    while (worker.IsRunning())
        XCThread::Sleep(1000);
    // Start on a thread that has ended but was never joined must begin a fresh run rather than
    // raise.
    worker.Start();
    worker.Join();
    EXPECT_EQ(runs, 2);
}

TEST_F(ThreadTest, ExceptionsEscapingRunAreReported) {
    struct Case {
        std::function<void()> body;
        const char* expected;
    } cases[] = {
        {[] { throw std::runtime_error("disk full"); }, "Exception in thread disk full"},
        {[] { throw 42; }, "Exception in thread unknown exception"},
    };
    // Each row clears the reporter and expects exactly one kError message. It holds the prefix
    // joined with what() for a std::exception, or "unknown exception" for anything else, such as
    // the int 42.
    for (const Case& c : cases) {
        reporter.clear();
        Worker worker("thrower", c.body);
        worker.Start();
        worker.Join();
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ(reporter.messages(), (std::vector<std::pair<XIReporter::EMsgType, std::string>>{
                                           {XIReporter::kError, c.expected}}));
    }
}

TEST_F(ThreadTest, AutoDeleteDeletesTheObjectWhenRunEnds) {
    Signal deleted;
    struct SelfDeleting : Worker {
        explicit SelfDeleting(Signal& s) : Worker("self-deleting"), onDelete(s) {}
        ~SelfDeleting() override { onDelete.open(); }
        Signal& onDelete;
    };
    // Allocated with new and never deleted here. With auto-delete on, the thread deletes the
    // object when Run ends, and the destructor opens the signal the test waits on.
    auto* worker = new SelfDeleting(deleted);
    worker->SetAutoDelete(true);
    worker->Start();
    // Waiting keeps the fixture and its reporter alive until the deletion has happened.
    deleted.wait();
    EXPECT_TRUE(reporter.messages().empty());
}

TEST_F(ThreadTest, EntryOutsideItsThreadWarnsAndReportsWhatRunRaises) {
    // Called directly, Entry runs on this thread, which is not the object's.
    Worker* self = nullptr;
    Worker worker("direct", [&] { self->SetThreadWeight(XCThread::kWeightHighest); });
    self = &worker;
    // On the test thread, Entry first tries to name the thread, which warns. It then runs the
    // body, whose weight change raises because the object never started. Entry catches that and
    // reports it, so nothing escapes here.
    worker.Entry();
    EXPECT_EQ(reporter.messages(),
              (std::vector<std::pair<XIReporter::EMsgType, std::string>>{
                  {XIReporter::kWarning, "XCThread::SetName called from another thread"},
                  {XIReporter::kError, "Exception in thread Thread isn't started"}}));
}

TEST_F(ThreadTest, KillCancelsTheThreadAndForgetsIt) {
    Signal started, unwound;
    struct OnUnwind {
        Signal& s;
        ~OnUnwind() { s.open(); }
    };
    // A wait that nothing ends but cancellation.
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t never = PTHREAD_COND_INITIALIZER;
    // The guard is built before the lock and the cleanup push. On cancellation the cleanup handler
    // unlocks the mutex first, then the unwinding stack runs the guard, which opens unwound.
    Worker worker("victim", [&] {
        OnUnwind guard{unwound};
        pthread_mutex_lock(&lock);
        started.open();
        pthread_cleanup_push(
            [](void* m) { pthread_mutex_unlock(static_cast<pthread_mutex_t*>(m)); }, &lock);
        for (;;)
            pthread_cond_wait(&never, &lock);
        pthread_cleanup_pop(1);
    });
    worker.Start();
    started.wait();
    // Kill cancels the thread, and IsRunning must turn false at once, even before the thread has
    // finished unwinding.
    worker.Kill();
    EXPECT_FALSE(worker.IsRunning());
    // Shows that cancellation unwound the C++ stack rather than stopping the thread in place.
    unwound.wait();
    worker.Join();  // nothing left to join
    worker.Kill();
    EXPECT_TRUE(reporter.messages().empty());
}

// Weights act on the nice value of the worker, read here through its kernel id.
class ThreadWeightTest : public ThreadTest {
protected:
    // Waits until the body has stored its kernel id and nice value. Skips when the start priority
    // is already 40 or more, that is nice -20 or less, since 20 - (-20) = 40.
    void SetUp() override {
        worker.Start();
        tidKnown.wait();
        if (startPriority() >= 40) GTEST_SKIP() << "already at the highest priority";
    }
    // Release must come before Join, or Join would wait forever on a body blocked in
    // release.wait().
    void TearDown() override {
        release.open();
        worker.Join();
    }
    int startPriority() const { return 20 - startNice; }
    // Reads the worker's own nice value through its tid, which Linux accepts as a PRIO_PROCESS
    // target.
    int workerNice() const { return getpriority(PRIO_PROCESS, tid); }

    // Declared before worker, so both signals exist before its body can run and outlive it.
    Signal tidKnown, release;
    pid_t tid = 0;
    int startNice = 0;
    Worker worker{"weights", [this] {
                      tid = gettid();
                      startNice = OwnNice();
                      tidKnown.open();
                      release.wait();
                  }};
};

TEST_F(ThreadWeightTest, NeverRaisesAboveTheStartPriority) {
    // Whatever these raw weights map to, none may move the worker's nice value away from its start
    // value.
    for (int weight : {3, 2, 1, 7}) {
        worker.SetThreadWeight(static_cast<XCThread::EThreadWeight>(weight));
        EXPECT_EQ(workerNice(), startNice) << "weight " << weight;
    }
}

TEST_F(ThreadWeightTest, LowestThenStartPriorityWhereTheSystemAllows) {
    worker.SetThreadWeight(XCThread::kWeightLowest);
    // The lowest weight sets the largest nice value Linux allows, 19.
    EXPECT_EQ(workerNice(), 19);

    // Going back up is a privilege on Linux: find out what this process may do.
    bool mayRaise = false;
    // The probe runs on a throwaway thread, so only that thread's nice value changes. Lowering it
    // to 19 always works, while going back to startNice succeeds only with the privilege to raise
    // priority.
    std::thread([&] {
        setpriority(PRIO_PROCESS, 0, 19);
        mayRaise = setpriority(PRIO_PROCESS, 0, startNice) == 0;
    }).join();
    if (mayRaise) {
        worker.SetThreadWeight(XCThread::kWeightStart);
        EXPECT_EQ(workerNice(), startNice);
    } else {
        try {
            // Without the privilege, the call must raise with this exact text and leave the worker
            // at 19.
            worker.SetThreadWeight(XCThread::kWeightStart);
            ADD_FAILURE() << "raising the priority must fail without the privilege";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Failed to change priority.\n (assertion failed)");
        }
        EXPECT_EQ(workerNice(), 19);
    }
}

// The empty body ends at once. A weight set before Start and after Join must neither raise nor
// report.
TEST_F(ThreadTest, WeightOfAThreadThatIsNotRunningDoesNothing) {
    Worker worker("ended");
    worker.SetThreadWeight(XCThread::kWeightLowest);
    worker.Start();
    worker.Join();
    worker.SetThreadWeight(XCThread::kWeightLowest);
    EXPECT_TRUE(reporter.messages().empty());
}

TEST(ThreadSleepTest, SplitsWholeSecondsAboveOneSecond) {
    struct Case {
        int microseconds;
        time_t seconds;
        long nanoseconds;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 1000},
        {999999, 0, 999999000},
        {1000000, 1, 0},
        {1500000, 1, 500000000},
        {2000001, 2, 1000},
    };
    for (const Case& c : cases) {
        // SleepInterval turns microseconds into a timespec whose nanoseconds stay below one
        // second. For example, 1500000 gives 1 s and 500000000 ns, and 2000001 gives 2 s and 1000
        // ns.
        timespec interval = Korvel::SleepInterval(c.microseconds);
        EXPECT_EQ(interval.tv_sec, c.seconds) << c.microseconds;
        EXPECT_EQ(interval.tv_nsec, c.nanoseconds) << c.microseconds;
    }
}

TEST(ThreadSleepTest, SleepsAndRaisesOnAnInvalidTime) {
    XCThread::Sleep(1);
    try {
        // A negative time must raise with this exact message.
        XCThread::Sleep(-5);
        ADD_FAILURE() << "a negative time must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "XCThread::Sleep - Error(22)");
    }
}

// Sets or unsets the two variables for one test and puts them back after.
class ThreadCPUCountTest : public ::testing::Test {
protected:
    // Saves each variable's value, or the fact that it was absent, then unsets it, so each test
    // starts with neither set. TearDown puts back exactly what was there.
    void SetUp() override {
        for (const char* name : {"VXR_FORCE_CPUCOUNT", "VXR_MAX_CPUCOUNT"}) {
            const char* value = getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // Counts the processors in the calling thread's affinity mask, the real count that GetCPUCount
    // is compared with.
    static int Affinity() {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return CPU_COUNT(&set);
    }

    RecordingReporter reporter;
    Korvel::XStPushReporter scope{&reporter, false};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(ThreadCPUCountTest, EnvironmentRules) {
    const int real = Affinity();
    const std::string realText = std::to_string(real);
    struct Case {
        const char* force;
        const char* maximum;
        int expected;  // -1000: the real count
        std::string message;
    } cases[] = {
        {"3", "1", 3, "XCThread::GetCPUCount - VXR_FORCE_CPUCOUNT is defined : 3"},
        {"many", nullptr, 0, "XCThread::GetCPUCount - VXR_FORCE_CPUCOUNT is defined : 0"},
        {nullptr, nullptr, -1000, "XCThread::GetCPUCount - Use real number of CPU = " + realText},
        {nullptr, "1", 1, "XCThread::GetCPUCount - Max number of CPU is 1"},
        {nullptr, "0", 0, "XCThread::GetCPUCount - Max number of CPU is 0"},
        {nullptr, "-2", -2, "XCThread::GetCPUCount - Max number of CPU is -2"},
        {nullptr, "4096", -1000, "XCThread::GetCPUCount - Max number of CPU is 4096"},
        {nullptr, "2147483647", -1000,
         "XCThread::GetCPUCount - Use real number of CPU = " + realText},
    };
    // Force wins over any maximum (3 over 1), and a non-number forces 0. With no force, the
    // maximum is reported and applied even at 0 or -2, yet 4096 leaves the real count. With
    // neither variable set, or a maximum of INT_MAX, the real count is reported as such.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.force ? c.force : "-") + " / " + (c.maximum ? c.maximum : "-"));
        if (c.force)
            setenv("VXR_FORCE_CPUCOUNT", c.force, 1);
        else
            unsetenv("VXR_FORCE_CPUCOUNT");
        if (c.maximum)
            setenv("VXR_MAX_CPUCOUNT", c.maximum, 1);
        else
            unsetenv("VXR_MAX_CPUCOUNT");
        reporter.clear();
        // Each row expects one kMessage naming the rule that decided the count.
        EXPECT_EQ(XCThread::GetCPUCount(), c.expected == -1000 ? real : c.expected);
        EXPECT_EQ(reporter.messages(), (std::vector<std::pair<XIReporter::EMsgType, std::string>>{
                                           {XIReporter::kMessage, c.message}}));
    }
}

TEST_F(ThreadCPUCountTest, CountsOnlyTheProcessorsThisThreadMayUse) {
    int count = 0;
    // Pins a fresh thread to the first processor in its mask, so the answer must be 1 on any
    // machine. The test thread's own mask is untouched.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        int first = 0;
        while (!CPU_ISSET(first, &set))
            ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        sched_setaffinity(0, sizeof set, &set);
        // The fixture's push was not process-wide, so this thread pushes the reporter again to
        // keep GetCPUCount's message there.
        Korvel::XStPushReporter quiet(&reporter, false);
        count = XCThread::GetCPUCount();
    }).join();
    EXPECT_EQ(count, 1);
}

}  // namespace

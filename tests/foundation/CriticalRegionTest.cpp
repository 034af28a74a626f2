/*
 * Tests XCCriticalRegion, a lock its holder may enter again, and QRX::mutex. Each fixture test
 * installs a RecordingReporter through XStPushReporter, so warnings about misuse are captured, and
 * checks the recorded messages at its end. Other threads probe ownership only through Try, so a
 * probe cannot hang; the counting tests run two threads through the lock 20000 times each.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "ThreadsTestSupport.h"
#include "foundation/XCCriticalRegion.h"
#include "foundation/XCReporter.h"
#include "foundation/qrx_mutex.h"

using Korvel::XCCriticalRegion;
using Korvel::XIReporter;
using threadstest::RecordingReporter;

namespace {

// What another thread gets from Try; a region it enters is left again.
bool TryFromAnotherThread(XCCriticalRegion& region) {
    // Try from a thread that does not hold the region fails rather than waits; join makes the flag
    // written in the thread visible before it is returned.
    bool entered = false;
    std::thread([&] {
        entered = region.Try();
        if (entered) region.Exit();
    }).join();
    return entered;
}

std::string NotOwnerWarning(const std::string& name) {
    return "Error kMPInsufficientResourcesErr while exiting critical region named: " + name +
           ";  the task does not own the critical region specified by mCriticalRegionID";
}

class CriticalRegionTest : public ::testing::Test {
protected:
    RecordingReporter reporter;
    Korvel::XStPushReporter scope{&reporter, true};
    XCCriticalRegion region;
};

// Enter and a successful Try each count as one entry: after three entries, two exits still leave
// the region held, and the third frees it.
TEST_F(CriticalRegionTest, HolderMayEnterAgainAndLeavesAsOftenAsItEntered) {
    region.Enter();
    ASSERT_TRUE(region.Try());
    region.Enter("nested");
    EXPECT_FALSE(TryFromAnotherThread(region));
    region.Exit();
    region.Exit();
    EXPECT_FALSE(TryFromAnotherThread(region)) << "one entry is still held";
    region.Exit();
    EXPECT_TRUE(TryFromAnotherThread(region));
    EXPECT_TRUE(reporter.messages().empty());
}

// The counter is only correct at 40000 if no two increments overlap.
TEST_F(CriticalRegionTest, SerialisesThreads) {
    long counter = 0;  // unguarded but for the region
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            region.Enter("adder");
            ++counter;
            region.Exit();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_TRUE(reporter.messages().empty());
}

// An exit by a thread that does not hold the region leaves it held and only warns with the name
// given at Enter. After the holder's own exit the name is cleared, so the later warnings carry an
// empty name, including the one for the exit beyond the entries.
TEST_F(CriticalRegionTest, ExitByAThreadThatDoesNotHoldItOnlyWarns) {
    region.Enter("render");
    std::thread([&] { region.Exit(); }).join();
    EXPECT_FALSE(TryFromAnotherThread(region)) << "the holder still holds it";
    region.Exit();  // the holder's own exit: the name is forgotten
    EXPECT_TRUE(TryFromAnotherThread(region));

    region.Enter();
    std::thread([&] { region.Exit(); }).join();
    region.Exit();
    region.Exit();  // left more often than entered
    EXPECT_EQ(reporter.messages(), (std::vector<std::pair<XIReporter::EMsgType, std::string>>{
                                       {XIReporter::kWarning, NotOwnerWarning("render")},
                                       {XIReporter::kWarning, NotOwnerWarning("")},
                                       {XIReporter::kWarning, NotOwnerWarning("")}}));
}

// Each CumulateBenchTime adds its time and counts one call, 0.5 plus 0.25 giving 0.75 over 2;
// InitializeBenchTime sets both back to zero.
TEST_F(CriticalRegionTest, BenchCountersAccumulateUntilReset) {
    EXPECT_EQ(region.GetBenchTime(), 0.0);
    EXPECT_EQ(region.GetBenchCounter(), 0.0);
    region.CumulateBenchTime(0.5);
    region.CumulateBenchTime(0.25);
    EXPECT_DOUBLE_EQ(region.GetBenchTime(), 0.75);
    EXPECT_EQ(region.GetBenchCounter(), 2.0);
    region.InitializeBenchTime();
    EXPECT_EQ(region.GetBenchTime(), 0.0);
    EXPECT_EQ(region.GetBenchCounter(), 0.0);
}

// A second lock by the same thread returns 0 at once, so the mutex is recursive; each thread then
// takes it twice per increment.
TEST(QrxMutexTest, IsRecursiveAndSerialisesThreads) {
    QRX::mutex lock;
    EXPECT_EQ(lock.lock(), 0);
    EXPECT_EQ(lock.lock(), 0);
    EXPECT_EQ(lock.unlock(), 0);
    EXPECT_EQ(lock.unlock(), 0);

    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            lock.lock();
            lock.lock();
            ++counter;
            lock.unlock();
            lock.unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}

}  // namespace

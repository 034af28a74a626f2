#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "foundation/qrx_autoptr.h"
#include "foundation/qrx_memory.h"
#include "foundation/qrx_reference.h"

using QRX::qrx_autoptr;
using QRX::qrx_memory_log;
using QRX::qrx_reference;

namespace {

// A counted object that tells when it is deleted.
struct Counted : qrx_reference {
    explicit Counted(std::atomic<int>& deletions) : deletions(deletions) {}
    ~Counted() override { ++deletions; }
    std::atomic<int>& deletions;
};

const std::string kStars(50, '*');

TEST(QrxReferenceTest, ObjectLivesUntilTheLastOwningPointerLetsGo) {
    std::atomic<int> deletions{0};
    auto* object = new Counted(deletions);
    {
        qrx_autoptr<Counted> first(object);
        {
            qrx_autoptr<Counted> second(object);
            first.set(nullptr);
            EXPECT_EQ(deletions, 0);
            EXPECT_EQ(&*second, object);
        }
        EXPECT_EQ(deletions, 1) << "deleted when the second pointer lets go";
        EXPECT_EQ(first.get(), nullptr);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(QrxReferenceTest, SettingTheHeldPointerOrCopyingKeepsTheObject) {
    std::atomic<int> deletions{0};
    {
        qrx_autoptr<Counted> owner(new Counted(deletions));
        owner.set(owner.get());
        EXPECT_EQ(deletions, 0);
        qrx_autoptr<Counted> copy(owner);
        owner = copy;
        owner.set(nullptr);
        EXPECT_EQ(deletions, 0);
        EXPECT_NE(copy.get(), nullptr);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(QrxReferenceTest, FinalRendererSwitchTurnsCountingOff) {
    std::atomic<int> deletions{0};
    auto* object = new Counted(deletions);
    qrx_reference::_is_final_renderer = true;
    { qrx_autoptr<Counted> owner(object); }
    qrx_reference::_is_final_renderer = false;
    EXPECT_EQ(deletions, 0) << "the object outlives its last owning pointer";
    delete object;
    EXPECT_EQ(deletions, 1);
}

TEST(QrxReferenceTest, OwnersOnSeveralThreadsDeleteOnce) {
    std::atomic<int> deletions{0};
    {
        qrx_autoptr<Counted> shared(new Counted(deletions));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([copy = shared] {
                for (int i = 0; i < 5000; ++i)
                    qrx_autoptr<Counted> local(copy);
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(QrxMemoryLogTest, TotalFollowsTheRegisteredBlocks) {
    qrx_memory_log log;
    char blocks[3];
    EXPECT_TRUE(log.is_empty());
    log.add(&blocks[0], 10, __FILE__, __LINE__);
    log.add(&blocks[1], 20, __FILE__, __LINE__);
    log.remove(&blocks[0]);
    EXPECT_EQ(log.get_total_size(), 20u);
    log.remove(&blocks[2]);  // never added
    EXPECT_EQ(log.get_total_size(), 20u);
    log.remove(&blocks[1]);
    EXPECT_EQ(log.get_total_size(), 0u);
    EXPECT_TRUE(log.is_empty());
}

TEST(QrxMemoryLogTest, AddingARegisteredAddressReplacesItsSize) {
    qrx_memory_log log;
    char block;
    log.add(&block, 10, "first.cpp", 1);
    log.add(&block, 30, "second.cpp", 2);
    EXPECT_EQ(log.get_total_size(), 30u);
    log.remove(&block);
    EXPECT_TRUE(log.is_empty());
}

TEST(QrxMemoryLogTest, DumpWritesTotalAndBlocksInAddressOrder) {
    testsupport::TempDir dir;
    qrx_memory_log log;
    log.dump(dir.file("empty.txt").c_str());
    EXPECT_EQ(testsupport::readFile(dir.file("empty.txt")),
              "Total memory allocated : 0\n" + kStars + "\n");

    char blocks[2];
    log.add(&blocks[1], 20, "image.cpp", 42);
    log.add(&blocks[0], 7, "path.cpp", 9);
    testsupport::writeFile(dir.file("report.txt"), "old content that is longer than the report");
    log.dump(dir.file("report.txt").c_str());
    EXPECT_EQ(testsupport::readFile(dir.file("report.txt")),
              "Total memory allocated : 27\n" + kStars + "\n" +
                  "7 bytes allocated at line 9 from file path.cpp\n" + kStars + "\n" +
                  "20 bytes allocated at line 42 from file image.cpp\n" + kStars + "\n");
}

TEST(QrxMemoryLogTest, DumpToAnUnwritablePathWritesNothing) {
    testsupport::TempDir dir;
    qrx_memory_log log;
    char block;
    log.add(&block, 1, "a.cpp", 1);
    log.dump(dir.file("missing/report.txt").c_str());
    log.dump(nullptr);
    EXPECT_FALSE(testsupport::exists(dir.file("missing")));
    EXPECT_EQ(log.get_total_size(), 1u);
}

TEST(QrxMemoryLogTest, ThreadsShareOneRegister) {
    qrx_memory_log log;
    std::vector<char> blocks(4 * 1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                log.add(&blocks[t * 1000 + i], 3, __FILE__, __LINE__);
            for (int i = 0; i < 1000; i += 2)
                log.remove(&blocks[t * 1000 + i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(log.get_total_size(), 4u * 500u * 3u);
}

TEST(QrxAllocationTest, AllocatesWithoutRegistering) {
    qrx_memory_log log;
    int* value = new (__FILE__, __LINE__, &log) int(5);
    char* text = new (__FILE__, __LINE__, &log) char[16];
    EXPECT_EQ(*value, 5);
    text[15] = 'x';
    EXPECT_TRUE(log.is_empty());
    delete value;
    delete[] text;
}

TEST(QrxAllocationTest, ConstructorFailureGivesTheBlockBack) {
    struct Refuses {
        Refuses() { throw std::runtime_error("no"); }
        char payload[64];
    };
    // A leak here shows under the leak checker of the sanitizer builds.
    EXPECT_THROW(new (__FILE__, __LINE__, nullptr) Refuses, std::runtime_error);
    EXPECT_THROW(new (__FILE__, __LINE__, nullptr) Refuses[2], std::runtime_error);
}

}  // namespace

// The library file shared by real processes: writers at the same moment, and a
// writer killed in the middle of its work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"

using namespace Korvel;
using testsupport::TempDir;

namespace {

using testsupport::exitStatusOf;
using testsupport::startChild;

class MediasDatabaseProcesses : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0700));
        // Create the file and its tables once, then close it before any fork:
        // an SQLite connection must not cross a fork.
        XIMediasDatabase* db = XIMediasDatabase::Create(url.c_str());
        ASSERT_TRUE(db->OpenDB(dbPath.c_str()));
        ASSERT_TRUE(db->Destroy());
    }

    int CountMedias() {
        XCSQLiteDatabase raw;
        EXPECT_EQ(0, raw.Open(dbPath));
        XCSQLiteResult result;
        raw.ExecQuery("SELECT COUNT(*) AS n FROM Medias", &result, true);
        return result.GetRow(0)->GetInt("n", -1);
    }

    TempDir dir;
    std::string mediaFolder = dir.file("Medias");
    std::string dbPath = mediaFolder + "/VxlMediaDB.db";
    std::string url = CChemin(mediaFolder).DonneURL();
};

}  // namespace

TEST_F(MediasDatabaseProcesses, TwoProcessesAddingAtOnceBothSucceed) {
    constexpr int kPerChild = 100;
    int go[2];
    ASSERT_EQ(0, pipe(go));
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        children.push_back(startChild([&, child] {
            close(go[1]);
            char byte;
            if (read(go[0], &byte, 1) != 0) return 1;  // wait for the common start
            XIMediasDatabase* db = XIMediasDatabase::Create(url.c_str());
            if (!db->OpenDB(dbPath.c_str())) return 2;
            for (int i = 0; i < kPerChild; ++i) {
                CVxlUUID uuid;
                uuid.NewUUID();
                const std::string name =
                    "child" + std::to_string(child) + "-" + std::to_string(i) + ".jpg";
                if (!db->AddMedia(uuid, (mediaFolder + "/" + name).c_str(), name.c_str())) return 3;
            }
            return db->Destroy() ? 0 : 4;
        }));
        ASSERT_GT(children.back(), 0);
    }
    close(go[0]);
    close(go[1]);  // both children start now
    for (pid_t pid : children)
        EXPECT_EQ(0, exitStatusOf(pid));

    EXPECT_EQ(2 * kPerChild, CountMedias());
    XIMediasDatabase* db = XIMediasDatabase::Create(url.c_str());
    ASSERT_TRUE(db->OpenDB(dbPath.c_str()));
    sMediaRecord record;
    EXPECT_TRUE(db->SearchMediaByName("child0-99.jpg", record));
    EXPECT_TRUE(db->SearchMediaByName("child1-99.jpg", record));
    db->Destroy();
}

TEST_F(MediasDatabaseProcesses, KilledWriterLeavesEveryCommittedRow) {
    int confirmations[2];
    ASSERT_EQ(0, pipe(confirmations));
    const pid_t writer = startChild([&] {
        close(confirmations[0]);
        XIMediasDatabase* db = XIMediasDatabase::Create(url.c_str());
        if (!db->OpenDB(dbPath.c_str())) return 2;
        for (int i = 0;; ++i) {
            CVxlUUID uuid;
            uuid.NewUUID();
            const std::string name = std::to_string(i) + ".jpg";
            if (!db->AddMedia(uuid, (mediaFolder + "/" + name).c_str(), name.c_str())) return 3;
            // Announced only once committed.
            const std::string line = uuid.ToString() + "\n";
            if (write(confirmations[1], line.data(), line.size()) !=
                static_cast<ssize_t>(line.size()))
                return 4;
        }
    });
    ASSERT_GT(writer, 0);
    close(confirmations[1]);

    const std::string journal = dbPath + "-journal";
    std::vector<std::string> committed;
    std::string pending;
    char buffer[512];
    bool killed = false;
    for (;;) {
        const ssize_t got = read(confirmations[0], buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            committed.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        if (!killed && committed.size() >= 50) {
            // Aim the kill at an open write transaction: its journal is on disk.
            for (int tries = 0; tries < 200000 && !testsupport::exists(journal); ++tries) {
            }
            ASSERT_EQ(0, kill(writer, SIGKILL));
            killed = true;
        }
    }
    close(confirmations[0]);
    EXPECT_EQ(100 + SIGKILL, exitStatusOf(writer));
    ASSERT_GE(committed.size(), 50u);

    {
        XCSQLiteDatabase raw;
        ASSERT_EQ(0, raw.Open(dbPath));
        XCSQLiteResult check;
        raw.ExecQuery("PRAGMA integrity_check", &check, false);
        ASSERT_EQ(1u, check.GetRowCount());
        EXPECT_EQ("ok", check.GetRow(0)->GetString("integrity_check", ""));
    }
    EXPECT_GE(CountMedias(), static_cast<int>(committed.size()));
    XIMediasDatabase* db = XIMediasDatabase::Create(url.c_str());
    ASSERT_TRUE(db->OpenDB(dbPath.c_str()));
    for (const std::string& text : committed) {
        sMediaRecord record;
        EXPECT_TRUE(db->SearchMediaByUUID(CVxlUUID(text.c_str()), record)) << text;
    }
    db->Destroy();
}

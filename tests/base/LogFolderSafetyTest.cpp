// The start of the application in a data folder another user can reach: the
// log and the diagnostic collection must not be aimed at another file.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFixture.h"
#include "OtherUser.h"
#include "base/MCApplication4.h"

namespace {

using testsupport::OtherUser;

// Every regular file below `folder` (links not followed), with its text.
void collectTexts(const std::string& folder, std::string& texts) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collectTexts(path, texts);
        else if (S_ISREG(st.st_mode))
            texts += readFile(path);
    }
    closedir(d);
}

class LogFolderSafetyTest : public ApplicationTest {};

// The other user owns the data folder and links the log's name to a file of
// the user who starts the application, or to a missing one: the start goes
// on without a log file and says why; the file is neither written, created,
// copied nor moved.
TEST_F(LogFolderSafetyTest, ADataFolderOfAnotherUserGetsNoLogAndKeepsNothing) {
    OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    const std::string data = dir.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(chown(data.c_str(), other.uid, other.gid), 0);
    const std::string victim = dir.file("victim.txt");
    writeFile(victim, "secret of the starting user\n");
    chmod(victim.c_str(), 0600);
    const std::string missing = dir.file("created-by-the-log.txt");
    chmod(dir.path().c_str(), 0711);  // the other user reaches its folder, not the files

    for (const std::string& target : {victim, missing}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(other.run([&] {
            const std::string support = data + "/Application Support/Vexlor6";
            mkdir((data + "/Application Support").c_str(), 0755);
            mkdir(support.c_str(), 0755);
            unlink(logPath().c_str());
            return symlink(target.c_str(), logPath().c_str()) == 0 ? 0 : 1;
        }),
                  0);
        testsupport::CaptureStderr said;
        testsupport::CaptureStdout shown;
        {
            MCApplication4 app;
            EXPECT_TRUE(app.AppInitialisation());
            app.AppTermination();
        }
        EXPECT_NE(said.text().find("the application runs without a log file"), std::string::npos)
            << said.text();
        EXPECT_NE(said.text().find("belongs to another user"), std::string::npos) << said.text();
        EXPECT_EQ(readFile(victim), "secret of the starting user\n");
        EXPECT_FALSE(testsupport::exists(missing));
        struct stat st;
        ASSERT_EQ(lstat(logPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        std::string texts;
        collectTexts(data, texts);
        EXPECT_EQ(texts.find("secret"), std::string::npos);
        EXPECT_EQ(texts.find("Start time"), std::string::npos);
    }
}

// A private data folder still gets its log and its collection.
TEST_F(LogFolderSafetyTest, TheUsersOwnFolderKeepsItsLog) {
    {
        MCApplication4 app;
        ASSERT_TRUE(app.AppInitialisation());
        app.AppTermination();
    }
    EXPECT_NE(readFile(logPath()).find("Start time"), std::string::npos);
}

}  // namespace

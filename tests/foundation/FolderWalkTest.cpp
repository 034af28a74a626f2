#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/CRepertoire.h"
#include "foundation/XCDirectory.h"

using Korvel::CChemin;
using testsupport::TempDir;

namespace {

std::vector<std::string> Sorted(const std::vector<CChemin>& paths) {
    std::vector<std::string> out;
    for (const CChemin& p : paths)
        out.push_back(p.str());
    std::sort(out.begin(), out.end());
    return out;
}

// Stops after the first file it is shown.
class FirstFileOnly : public Korvel::CRepertoire {
public:
    bool Fichier(const CChemin&, const char*) override { return ++files < 1; }
    int files = 0;
};

}  // namespace

TEST(FolderWalk, CollectsHiddenFilesAndSkipsHiddenFoldersAndLinks) {
    TempDir dir;
    const std::string root = dir.path();
    for (const char* folder : {"sub", "sub/deeper", ".hidden"})
        ASSERT_EQ(0, mkdir((root + "/" + folder).c_str(), 0755));
    for (const char* file : {"a.txt", ".secret", "sub/b", "sub/deeper/c", ".hidden/skipped"})
        testsupport::writeFile(root + "/" + file, "x");
    ASSERT_EQ(0, symlink((root + "/a.txt").c_str(), (root + "/file-link").c_str()));
    ASSERT_EQ(0, symlink((root + "/sub").c_str(), (root + "/folder-link").c_str()));

    Korvel::XCDirectory walk;
    EXPECT_TRUE(walk.Parcours(CChemin(root)));
    EXPECT_EQ((std::vector<std::string>{root + "/.secret", root + "/a.txt", root + "/sub/b",
                                        root + "/sub/deeper/c"}),
              Sorted(walk.GetFiles()));
    EXPECT_EQ((std::vector<std::string>{root + "/sub", root + "/sub/deeper"}),
              Sorted(walk.GetFolders()));
}

TEST(FolderWalk, StopsAtTheFirstFalseAnswerAndFailsOnMissingFolder) {
    TempDir dir;
    for (const char* file : {"a", "b", "c"})
        testsupport::writeFile(dir.file(file), "x");
    FirstFileOnly walk;
    EXPECT_FALSE(walk.Parcours(CChemin(dir.path())));
    EXPECT_EQ(1, walk.files);

    Korvel::XCDirectory collect;
    EXPECT_FALSE(collect.Parcours(CChemin(dir.file("missing"))));
    EXPECT_TRUE(collect.GetFiles().empty());
    // The base walker continues everywhere.
    Korvel::CRepertoire base;
    EXPECT_TRUE(base.Parcours(CChemin(dir.path() + "/")));
}

// vexlor-media with relative folders, favourites beside the media folder,
// favourites that are not there, a full disk and a library locked for long.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "SmallFilesystem.h"
#include "TestSupport.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

using namespace Korvel;
using testsupport::ProgramResult;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The Path column of every favourite, read with a plain connection.
std::vector<std::string> StoredFavoritePaths(const std::string& library) {
    std::vector<std::string> paths;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT Path FROM Favorites ORDER BY Path", -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            paths.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return paths;
}

// The placeholder stands for the media folder only at a component boundary:
// a sibling folder whose name begins like the media folder's keeps its path.
TEST(FavoritePaths, OnlyTheMediaFolderAndWhatIsInsideMoveWithIt) {
    TempDir dir;
    const std::string media = dir.file("m5");
    ASSERT_EQ(0, mkdir(media.c_str(), 0700));
    ASSERT_EQ(0, mkdir(dir.file("m5x").c_str(), 0700));
    dbtest::RecordingReporter reporter;
    XStPushReporter scope(&reporter, true);
    auto* db =
        static_cast<XCMediasDatabase*>(XIMediasDatabase::Create(CChemin(media).DonneURL().c_str()));
    ASSERT_TRUE(db->OpenDB((media + "/VxlMediaDB.db").c_str()));
    const CVxlUUID top;
    for (const std::string& path : {media, media + "/e.png", dir.file("m5x/e.png")})
        EXPECT_TRUE(db->AddFavorite(path.c_str(), top)) << path;
    std::vector<sFavRecord> found;
    EXPECT_TRUE(db->GetFavorite(&found, nullptr, nullptr, nullptr));
    db->Destroy();
    EXPECT_EQ(
        (std::vector<std::string>{"%MEDIAS_PATH%", "%MEDIAS_PATH%/e.png", dir.file("m5x/e.png")}),
        StoredFavoritePaths(media + "/VxlMediaDB.db"));
    ASSERT_EQ(3u, found.size());
}

#ifdef VEXLOR_MEDIA_COMMAND

class MediaCommandPaths : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0700)); }
    // The command run from `folder` with `args`, cut off after 60 seconds.
    ProgramResult RunFrom(const std::string& folder, const std::string& args) {
        return testsupport::runProgram(
            "/bin/sh",
            {"-c", "cd '" + folder + "' && exec timeout 60 " VEXLOR_MEDIA_COMMAND " " + args},
            scratch.path());
    }
    TempDir dir;
    TempDir scratch;
    std::string mediaFolder = dir.file("Medias");
};

// "--folder ." and other relative folders name the same library as the
// absolute path: paths print without "." components and remove finds them.
TEST_F(MediaCommandPaths, RelativeFoldersWorkLikeAbsoluteOnes) {
    writeFile(mediaFolder + "/img.png", "x");
    ASSERT_EQ(0, mkdir((mediaFolder + "/sub").c_str(), 0700));
    ProgramResult result = RunFrom(mediaFolder, "--folder . import");
    ASSERT_EQ(0, result.status) << result.err;
    result = RunFrom(mediaFolder + "/sub", "--folder .. list");
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.out.find("\t" + mediaFolder + "/img.png\n")) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find("/.")) << result.out;
    result = RunFrom(mediaFolder, "--folder . remove img.png");
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    result = RunFrom(mediaFolder, "--folder ./ list");
    EXPECT_EQ("", result.out);
    // A path outside is refused, naming no function of the library's.
    writeFile(dir.file("outside.png"), "x");
    result = RunFrom(mediaFolder, "--folder . remove ../outside.png");
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(std::string::npos, result.err.find("AddMedia")) << result.err;
}

// Favourites are folders or media files that exist.
TEST_F(MediaCommandPaths, FavoritesAreExistingFoldersOrMedia) {
    writeFile(mediaFolder + "/img.png", "x");
    const struct {
        std::string path;
        int status;
        const char* err;
    } cases[] = {
        {"/etc/passwd", 1, "not a folder nor a media file"},
        {dir.file("missing.png"), 1, "No such file or directory"},
        {dir.file("missing/deeper.png"), 1, "No such file or directory"},
        {mediaFolder + "/img.png", 0, ""},
        {dir.path(), 0, ""},
    };
    for (const auto& c : cases) {
        const ProgramResult result =
            RunFrom(dir.path(), "--folder '" + mediaFolder + "' favorites add '" + c.path + "'");
        EXPECT_EQ(c.status, result.status) << c.path << ": " << result.err;
        EXPECT_NE(std::string::npos, result.err.find(c.err)) << c.path << ": " << result.err;
    }
    const ProgramResult list = RunFrom(dir.path(), "--folder '" + mediaFolder + "' favorites list");
    EXPECT_EQ(std::string::npos, list.out.find("passwd")) << list.out;
    EXPECT_EQ(std::string::npos, list.out.find("missing")) << list.out;
}

// On a full disk nothing is left of a library that could not be made: no
// empty file, no table without the others.
TEST_F(MediaCommandPaths, AFullDiskLeavesNoPartLibrary) {
    testsupport::SmallFilesystem disk;
    if (!disk.mounted) GTEST_SKIP() << disk.reason;
    const std::string folder = disk.file("Medias");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    writeFile(folder + "/a.jpg", "x");
    disk.fill();
    const ProgramResult result = RunFrom(folder, "--folder . import");
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_FALSE(testsupport::exists(folder + "/VxlMediaDB.db"));
    EXPECT_FALSE(testsupport::exists(folder + "/VxlMediaDB.db-journal"));
}

// A library locked by another process for longer than the wait: the
// command says it is locked, and does not try to create what exists.
TEST_F(MediaCommandPaths, ALibraryLockedForLongSaysSo) {
    writeFile(mediaFolder + "/a.jpg", "x");
    ProgramResult result = RunFrom(mediaFolder, "--folder . import");
    ASSERT_EQ(0, result.status) << result.err;
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((mediaFolder + "/VxlMediaDB.db").c_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    result = RunFrom(mediaFolder, "--folder . import");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("database is locked")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("already exists")) << result.err;
}

#endif  // VEXLOR_MEDIA_COMMAND

}  // namespace

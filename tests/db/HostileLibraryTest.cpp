// Library files that are not what they seem: a link at the library's place,
// and libraries whose schema runs work of its own (triggers, views, computed
// columns). Each is met with a clear refusal, soon, and leaves every file as
// it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "OtherUser.h"
#include "TestSupport.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"

using namespace Korvel;
using testsupport::OtherUser;
using testsupport::ProgramResult;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

constexpr const char* kTables =
    "CREATE TABLE Medias (UUID TEXT PRIMARY KEY ASC , Path TEXT, FileName TEXT);"
    "CREATE TABLE ConvertedMedias (OldPath TEXT PRIMARY KEY ASC , NewPath TEXT);"
    "CREATE TABLE Favorites (UUID TEXT PRIMARY KEY ASC , ParentUUID TEXT, Path TEXT);";
constexpr const char* kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c";

// Builds a library file with a plain SQLite connection.
void Build(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(SQLITE_OK, rc) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

long long SizeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

#ifdef VEXLOR_MEDIA_COMMAND

class HostileLibrary : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0755)); }
    // The command, cut off after 60 seconds (status 124) should it hang.
    ProgramResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"60", VEXLOR_MEDIA_COMMAND, "--folder", mediaFolder};
        all.insert(all.end(), args.begin(), args.end());
        return testsupport::runProgram("/usr/bin/timeout", all, scratch.path());
    }
    TempDir dir;
    TempDir scratch;
    std::string mediaFolder = dir.file("Medias");
    std::string dbPath = mediaFolder + "/VxlMediaDB.db";
};

// Another user who can write the media folder links the library's name to a
// file of the user who runs the command (or to a missing one): nothing is
// created or written there, whatever the command.
TEST_F(HostileLibrary, ALinkAtTheLibrarysPlaceIsNotFollowed) {
    OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    ASSERT_EQ(0, chown(mediaFolder.c_str(), other.uid, other.gid));
    chmod(dir.path().c_str(), 0711);
    writeFile(mediaFolder + "/a.jpg", "x");
    const std::string victim = dir.file("victim");
    writeFile(victim, "");
    chmod(victim.c_str(), 0600);
    const std::string missing = dir.file("made-by-the-library");

    for (const std::string& target : {victim, missing}) {
        ASSERT_EQ(0, other.run([&] {
            unlink(dbPath.c_str());
            return symlink(target.c_str(), dbPath.c_str()) == 0 ? 0 : 1;
        }));
        for (const char* command : {"import", "list", "remove"}) {
            SCOPED_TRACE(target + " " + command);
            std::vector<std::string> args{command};
            if (std::string(command) == "remove") args.push_back(mediaFolder + "/a.jpg");
            const ProgramResult result = Run(args);
            EXPECT_EQ(1, result.status) << result.err;
            EXPECT_NE(std::string::npos, result.err.find("cannot open the media library"))
                << result.err;
            EXPECT_EQ(0, SizeOf(victim));
            EXPECT_FALSE(testsupport::exists(missing));
        }
    }
}

// Reading commands open the library read-only: they create no library where
// there is none and leave an empty file empty.
TEST_F(HostileLibrary, ListAndSearchNeverCreateNorChange) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list"}, {"search", "a.jpg"}, {"favorites", "list"}}) {
        SCOPED_TRACE(args[0]);
        unlink(dbPath.c_str());
        ProgramResult result = Run(args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.out);
        EXPECT_FALSE(testsupport::exists(dbPath));

        writeFile(dbPath, "");
        chmod(dbPath.c_str(), 0600);
        result = Run(args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(0, SizeOf(dbPath));
    }
}

// Libraries with the right tables plus work of their own: every command
// refuses them at once, names what is foreign, and leaves the file as it was.
TEST_F(HostileLibrary, ASchemaThatIsNotOursIsRefused) {
    const struct {
        const char* name;
        std::string sql;
        const char* foreign;
    } cases[] = {
        {"endless trigger",
         std::string(kTables) + "CREATE TRIGGER spin AFTER INSERT ON Medias BEGIN " + kEndless +
             "; END;",
         "trigger spin"},
        {"computed column",
         "CREATE TABLE Medias (UUID TEXT PRIMARY KEY ASC , Path TEXT, FileName TEXT, "
         "Big BLOB GENERATED ALWAYS AS (zeroblob(900000000)) VIRTUAL);"
         "CREATE TABLE ConvertedMedias (OldPath TEXT PRIMARY KEY ASC , NewPath TEXT);"
         "CREATE TABLE Favorites (UUID TEXT PRIMARY KEY ASC , ParentUUID TEXT, Path TEXT);"
         "INSERT INTO Medias VALUES ('00000000000000000000000000000001', '%MEDIAS_PATH%/a', 'a');",
         "table Medias"},
        {"view in place of a table",
         std::string("CREATE VIEW Medias AS ") + kEndless +
             ";CREATE TABLE ConvertedMedias (OldPath TEXT PRIMARY KEY ASC , NewPath TEXT);"
             "CREATE TABLE Favorites (UUID TEXT PRIMARY KEY ASC , ParentUUID TEXT, Path TEXT);",
         "view Medias"},
        {"another table", std::string(kTables) + "CREATE TABLE Extra (x);", "table Extra"},
    };
    writeFile(mediaFolder + "/a.jpg", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(dbPath.c_str());
        Build(dbPath, c.sql);
        const std::string before = readFile(dbPath);
        for (const char* command : {"import", "list"}) {
            const ProgramResult result = Run({command});
            EXPECT_EQ(1, result.status) << command << ": " << result.err;
            EXPECT_NE(std::string::npos, result.err.find("is not a media library")) << result.err;
            EXPECT_NE(std::string::npos, result.err.find(c.foreign)) << result.err;
        }
        EXPECT_TRUE(readFile(dbPath) == before);
    }
}

#endif  // VEXLOR_MEDIA_COMMAND

// Any statement on an outside file is bounded: in time by its limit, in size
// by the largest value. Both end in a clear error, and the connection serves
// on.
TEST(BoundedStatements, EndlessAndHugeStatementsEndInAClearError) {
    TempDir dir;
    XCSQLiteDatabase db;
    ASSERT_EQ(0, db.Open(dir.file("bounded.db")));
    db.SetStatementTimeLimit(200);
    const auto endless =
        dbtest::ErrorOf([&] { db.ExecQuery(std::string(kEndless), nullptr, true); });
    EXPECT_TRUE(endless.raised);
    EXPECT_NE(std::string::npos, endless.message.find("took longer than 200 ms"))
        << endless.message;
    EXPECT_EQ(SQLITE_INTERRUPT, endless.code);

    const auto huge = dbtest::ErrorOf(
        [&] { db.ExecQuery(std::string("SELECT length(zeroblob(900000000))"), nullptr, false); });
    EXPECT_TRUE(huge.raised);
    EXPECT_NE(std::string::npos, huge.message.find("too big")) << huge.message;

    XCSQLiteResult result;
    db.ExecQuery(std::string("SELECT 6 * 7 AS n"), &result, true);
    ASSERT_EQ(1u, result.GetRowCount());
    EXPECT_EQ(42, result.GetRow(0)->GetInt("n", 0));
}

}  // namespace

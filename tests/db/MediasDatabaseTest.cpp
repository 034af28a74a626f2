/*
 * Checks the media library class inside one process: Create hands out one shared object until
 * Destroy, OpenDB lays down an exact schema, media and favourite paths inside the media folder are
 * stored under the %MEDIAS_PATH% placeholder, quoted texts survive, and failures reach the
 * reporter. The fixture makes a fresh media folder, creates the object from its address and
 * destroys it in TearDown. A recording reporter is pushed for the fixture's whole life. Raw reads
 * the file through a second connection, so assertions see what was really written. Reports returns
 * the texts and checks that each is an error.
 */
#include "db/XCMediasDatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/CVxlUUID.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

using namespace Korvel;
using testsupport::TempDir;

namespace {

// The exact statements expected in sqlite_master, down to the space before each comma, so that
// other applications reading the file find the tables they create themselves.
const char kMediasStatement[] =
    "CREATE TABLE Medias (UUID TEXT PRIMARY KEY ASC , Path TEXT, FileName TEXT)";
const char kConvertedStatement[] =
    "CREATE TABLE ConvertedMedias (OldPath TEXT PRIMARY KEY ASC , NewPath TEXT)";
const char kFavoritesStatement[] =
    "CREATE TABLE Favorites (UUID TEXT PRIMARY KEY ASC , ParentUUID TEXT, Path TEXT)";

// NewUUID fills the object in place, so this helper wraps it to give a fresh value usable in one
// expression.
CVxlUUID FreshUUID() {
    CVxlUUID uuid;
    uuid.NewUUID();
    return uuid;
}

// Members are built in declaration order and destroyed in reverse. The reporter therefore exists
// before the scope pushes it and is still alive when the scope ends. TearDown destroys the library
// object before either goes away.
class MediasDatabase : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0700));
        url = CChemin(mediaFolder).DonneURL();
        db = XIMediasDatabase::Create(url.c_str());
    }
    void TearDown() override {
        if (db) db->Destroy();
    }
    // The old object has to be destroyed first because Create keeps returning it, whatever address
    // it is given, until Destroy.
    void Recreate(const std::string& folderURL) {
        db->Destroy();
        db = XIMediasDatabase::Create(folderURL.c_str());
    }
    bool Open() { return db->OpenDB(dbPath.c_str()); }

    // Runs `sql` on the library file through a second connection.
    std::vector<std::vector<std::string>> Raw(const std::string& sql,
                                              const std::vector<std::string>& columns) {
        XCSQLiteDatabase raw;
        EXPECT_EQ(0, raw.Open(dbPath));
        XCSQLiteResult result;
        raw.ExecQuery(sql, &result, true);
        std::vector<std::vector<std::string>> rows;
        const std::string none = "<none>";
        for (unsigned i = 0; i < result.GetRowCount(); ++i) {
            std::vector<std::string> row;
            for (const auto& column : columns)
                row.push_back(result.GetRow(i)->GetString(column, none));
            rows.push_back(row);
        }
        return rows;
    }
    // Each recorded message must be an error; a warning or other kind fails the check but its text
    // is still returned.
    std::vector<std::string> Reports() const {
        std::vector<std::string> texts;
        for (const auto& [kind, text] : reporter.messages) {
            EXPECT_EQ(XIReporter::kError, kind) << text;
            texts.push_back(text);
        }
        return texts;
    }

    TempDir dir;
    std::string mediaFolder = dir.file("Medias");
    std::string dbPath = mediaFolder + "/VxlMediaDB.db";
    std::string url;
    dbtest::RecordingReporter reporter;
    XStPushReporter scope{&reporter, false};
    XIMediasDatabase* db = nullptr;
};

}  // namespace

// Bytes 0..15 must print as uppercase hex, two digits per byte. Lowercase input parses to the same
// value. Only the first 32 characters are read, so trailing text is ignored. Input that is too
// short, holds a non-hex character, a dash or a leading space throws runtime_error with the one
// message shown.
TEST(CVxlUUIDText, WritesAndReadsThirtyTwoHexDigits) {
    std::array<unsigned char, 16> bytes;
    for (unsigned i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    EXPECT_EQ("000102030405060708090A0B0C0D0E0F", CVxlUUID(bytes).ToString());
    EXPECT_EQ(CVxlUUID(bytes), CVxlUUID("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ("00000000000000000000000000000000", CVxlUUID().ToString());
    const CVxlUUID high("FFEEDDCCBBAA99887766554433221100trailing text is not read");
    EXPECT_EQ("FFEEDDCCBBAA99887766554433221100", high.ToString());

    for (const char* bad :
         {"", "0001", "000102030405060708090A0B0C0D0E0G", "00-0102030405060708090A0B0C0D0E0F",
          " 000102030405060708090A0B0C0D0E0F"}) {
        try {
            CVxlUUID uuid(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("CVxlUUID::Hex2Int: Invalid hex value", e.what()) << bad;
        }
    }
    EXPECT_THROW(CVxlUUID(static_cast<const char*>(nullptr)), std::runtime_error);
}

// The two text checks are the random-UUID layout: digit 12 is the version nibble 4, and digit 16
// is a variant nibble of 8, 9, A or B. The text must also parse back to the same value.
TEST(CVxlUUIDText, NewUUIDsAreRandomVersionFour) {
    const std::string a = FreshUUID().ToString();
    const std::string b = FreshUUID().ToString();
    EXPECT_NE(a, b);
    for (const std::string& text : {a, b}) {
        ASSERT_EQ(32u, text.size());
        EXPECT_EQ('4', text[12]) << text;
        EXPECT_NE(std::string("89AB").find(text[16]), std::string::npos) << text;
        EXPECT_EQ(text, CVxlUUID(text.c_str()).ToString());
    }
}

// Create must return the existing object even for another address. After Destroy returns true, db
// is set to nullptr so that TearDown does not destroy it a second time. Text that is not an
// address, or nullptr, throws invalid_argument.
TEST_F(MediasDatabase, CreateKeepsOneObjectUntilDestroy) {
    EXPECT_EQ(db, XIMediasDatabase::Create("file:///somewhere/else"));
    EXPECT_EQ(mediaFolder, static_cast<XCMediasDatabase*>(db)->GetMediaFolderPath());
    EXPECT_EQ(url, static_cast<XCMediasDatabase*>(db)->GetMediaFolderURL());
    EXPECT_TRUE(db->Destroy());
    db = nullptr;

    // A text that is not an address makes nothing.
    EXPECT_THROW(XIMediasDatabase::Create("/not/an/address"), std::invalid_argument);
    EXPECT_THROW(XIMediasDatabase::Create(nullptr), std::invalid_argument);
    db = XIMediasDatabase::Create(url.c_str());
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(db, XIMediasDatabase::Create(url.c_str()));
}

// Ordering by rowid checks the order of creation as well as the statements. On an empty library
// every lookup must fail quietly: false, or "" for a converted path. After CloseDB, OpenDB on the
// same path must find the three tables and add none.
TEST_F(MediasDatabase, OpensAnEmptyFileWithTheThreeTables) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(dbPath, db->GetDatabasePath());
    const auto tables = Raw(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid", {"name", "sql"});
    const std::vector<std::vector<std::string>> expected = {
        {"Medias", kMediasStatement},
        {"ConvertedMedias", kConvertedStatement},
        {"Favorites", kFavoritesStatement},
    };
    EXPECT_EQ(expected, tables);

    sMediaRecord record;
    EXPECT_FALSE(db->SearchMediaByUUID(FreshUUID(), record));
    EXPECT_FALSE(db->SearchMediaByName("a.jpg", record));
    EXPECT_FALSE(db->GetFavorite(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("", db->GetConvertedPath("/a"));

    // Reopening the existing file creates nothing and keeps working.
    ASSERT_TRUE(db->CloseDB());
    ASSERT_TRUE(db->OpenDB(db->GetDatabasePath().c_str()));
    EXPECT_EQ(3u, Raw("SELECT name FROM sqlite_master WHERE type = 'table'", {"name"}).size());
    EXPECT_TRUE(Reports().empty());
}

// The file is closed first so the shell reads a finished file. The check is skipped rather than
// failed when the sqlite3 tool is missing. pclose returning 0 means the shell itself succeeded.
TEST_F(MediasDatabase, SqliteShellShowsTheExactCreateStatements) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db->CloseDB());
    if (system("command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlite3 command-line tool is not installed";
    const std::string command = "sqlite3 '" + dbPath + "' .schema";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ASSERT_EQ(0, pclose(pipe));
    // The tables exactly as the other applications create them; the index on
    // file names is an addition they need not know.
    EXPECT_EQ(std::string(kMediasStatement) + ";\n" + kConvertedStatement + ";\n" +
                  kFavoritesStatement + ";\nCREATE INDEX MediasFileName ON Medias (FileName);\n",
              output);
}

// A path in a missing folder fails without any report, yet the path is still recorded. A directory
// standing at the path gives one "could not open" report. A non-database file gives one report
// from the schema read and is left byte for byte as it was. After that, lookups and AddMedia
// answer false.
TEST_F(MediasDatabase, OpenDBRefusesMissingFoldersAndForeignFiles) {
    EXPECT_FALSE(db->OpenDB(dir.file("missing/VxlMediaDB.db").c_str()));
    EXPECT_EQ(dir.file("missing/VxlMediaDB.db"), db->GetDatabasePath());
    EXPECT_TRUE(Reports().empty());

    // A folder where the file should be.
    ASSERT_EQ(0, mkdir(dbPath.c_str(), 0700));
    EXPECT_FALSE(Open());
    EXPECT_EQ(
        std::vector<std::string>{"XCMediasDatabase::OpenDB: could not open (" + dbPath + ")\n"},
        Reports());
    rmdir(dbPath.c_str());

    // A file that is not a database: the schema cannot be read, which is said
    // once; nothing is created in it and the file is left as it was.
    reporter.messages.clear();
    testsupport::writeFile(dbPath, std::string(4096, 'x'));
    EXPECT_FALSE(Open());
    EXPECT_EQ(std::vector<std::string>{"XCMediasDatabase::TableExists: GetTableNames ExecQuery() "
                                       "Exception : 26 ERROR : file is not a database FOR QUERY : "
                                       "SELECT type, name, tbl_name, sql FROM sqlite_master\n"},
              Reports());
    EXPECT_EQ(std::string(4096, 'x'), testsupport::readFile(dbPath));
    sMediaRecord record;
    EXPECT_FALSE(db->SearchMediaByName("a", record));
    CVxlUUID uuid;
    uuid.NewUUID();
    EXPECT_FALSE(db->AddMedia(uuid, (mediaFolder + "/a.jpg").c_str(), "a.jpg"));
}

// The stored Path is the placeholder plus the rest in URL form: the space becomes %20 and the %
// becomes %25. FileName is kept raw. Lookups by UUID or by name give back the full address of the
// file. A second insert with the same UUID fails and reports the full INSERT. RemoveMedia returns
// true even when no row matches.
TEST_F(MediasDatabase, StoresMediaPathsRelativeToTheMediaFolder) {
    ASSERT_TRUE(Open());
    const std::string media = mediaFolder + "/sub dir/a%b.jpg";
    const CVxlUUID uuid = FreshUUID();
    ASSERT_TRUE(db->AddMedia(uuid, media.c_str(), "a%b.jpg"));

    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {uuid.ToString(), "%MEDIAS_PATH%/sub%20dir/a%25b.jpg", "a%b.jpg"}}),
              Raw("SELECT * FROM Medias", {"UUID", "Path", "FileName"}));

    sMediaRecord record;
    ASSERT_TRUE(db->SearchMediaByUUID(uuid, record));
    EXPECT_EQ(uuid, record.uuid);
    EXPECT_EQ(CChemin(media).DonneURL(), record.path);
    EXPECT_EQ("a%b.jpg", record.fileName);

    sMediaRecord byName;
    ASSERT_TRUE(db->SearchMediaByName("a%b.jpg", byName));
    EXPECT_EQ(uuid, byName.uuid);
    EXPECT_EQ(CChemin(media).DonneURL(), byName.path);

    // The same UUID twice violates the key.
    EXPECT_FALSE(db->AddMedia(uuid, media.c_str(), "again.jpg"));
    EXPECT_EQ(std::vector<std::string>{"XCMediasDatabase ExecQuery() Exception : 19 ERROR : UNIQUE "
                                       "constraint failed: Medias.UUID FOR QUERY : INSERT INTO "
                                       "Medias (UUID, Path, FileName) VALUES ('" +
                                       uuid.ToString() +
                                       "', '%MEDIAS_PATH%/sub%20dir/a%25b.jpg', 'again.jpg');\n"},
              Reports());

    EXPECT_TRUE(db->RemoveMedia(uuid));
    EXPECT_FALSE(db->SearchMediaByUUID(uuid, record));
    EXPECT_TRUE(db->RemoveMedia(uuid));  // removing nothing is no error
}

// Refused cases: a sibling file; a sibling folder whose name only begins like the media folder's;
// a relative path; the media folder itself; and an empty path. Each must give exactly one report
// naming the path in URL form. nullptr is refused too, and no row may be written by any of them.
TEST_F(MediasDatabase, RefusesMediaOutsideTheMediaFolder) {
    ASSERT_TRUE(Open());
    const std::string outside[] = {dir.file("other.jpg"), dir.file("Medias2/x.jpg"), "Medias/x.jpg",
                                   mediaFolder, ""};
    for (const std::string& path : outside) {
        reporter.messages.clear();
        EXPECT_FALSE(db->AddMedia(FreshUUID(), path.c_str(), "x.jpg")) << path;
        EXPECT_EQ(std::vector<std::string>{"XCMediasDatabase::AddMedia: path outside the media "
                                           "folder (" +
                                           CChemin(path).DonneURL() + ")\n"},
                  Reports());
    }
    EXPECT_FALSE(db->AddMedia(FreshUUID(), nullptr, "x.jpg"));
    EXPECT_TRUE(Raw("SELECT * FROM Medias", {"UUID"}).empty());
}

// The folder is reached through a link, yet the path and address kept by the object are those of
// the real folder. A media file added through the link is therefore returned under the real
// folder's address.
TEST_F(MediasDatabase, FollowsLinksToTheMediaFolder) {
    const std::string link = dir.file("link");
    ASSERT_EQ(0, symlink(mediaFolder.c_str(), link.c_str()));
    Recreate(CChemin(link).DonneURL());
    EXPECT_EQ(mediaFolder, static_cast<XCMediasDatabase*>(db)->GetMediaFolderPath());
    EXPECT_EQ(url, static_cast<XCMediasDatabase*>(db)->GetMediaFolderURL());
    ASSERT_TRUE(Open());

    const CVxlUUID uuid = FreshUUID();
    ASSERT_TRUE(db->AddMedia(uuid, (link + "/a.jpg").c_str(), "a.jpg"));
    sMediaRecord record;
    ASSERT_TRUE(db->SearchMediaByUUID(uuid, record));
    EXPECT_EQ(url + "/a.jpg", record.path);
}

// Names equal to column names and names holding both kinds of quote must be matched as values. A
// name such as "' OR '1'='1" must find nothing. The same holds for converted paths and for
// favourite paths filtered by parent. Exactly three media rows, and no report at all, show that
// nothing leaked into other rows.
TEST_F(MediasDatabase, TextsWithQuotesAndColumnNamesRoundTrip) {
    ASSERT_TRUE(Open());
    const CVxlUUID named = FreshUUID();
    const CVxlUUID quoted = FreshUUID();
    const CVxlUUID plain = FreshUUID();
    const std::string quotedPath = mediaFolder + "/it's \"here\".jpg";
    ASSERT_TRUE(db->AddMedia(named, (mediaFolder + "/FileName").c_str(), "FileName"));
    ASSERT_TRUE(db->AddMedia(quoted, quotedPath.c_str(), "it's \"here\".jpg"));
    ASSERT_TRUE(db->AddMedia(plain, (mediaFolder + "/p.jpg").c_str(), "p.jpg"));

    // Read as a column name, "FileName" would match every row and the last would win.
    sMediaRecord record;
    ASSERT_TRUE(db->SearchMediaByName("FileName", record));
    EXPECT_EQ(named, record.uuid);
    ASSERT_TRUE(db->SearchMediaByName("it's \"here\".jpg", record));
    EXPECT_EQ(quoted, record.uuid);
    EXPECT_EQ(CChemin(quotedPath).DonneURL(), record.path);
    EXPECT_FALSE(db->SearchMediaByName("' OR '1'='1", record));

    ASSERT_TRUE(db->AddConvertedMedia("OldPath", "it's new"));
    ASSERT_TRUE(db->AddConvertedMedia("/x/o'ld", "NewPath"));
    EXPECT_EQ("it's new", db->GetConvertedPath("OldPath"));
    EXPECT_EQ("NewPath", db->GetConvertedPath("/x/o'ld"));

    const CVxlUUID parent = FreshUUID();
    ASSERT_TRUE(db->AddFavorite("Path", parent));
    ASSERT_TRUE(db->AddFavorite("/o'k/\"x\"", parent));
    std::vector<sFavRecord> records;
    ASSERT_TRUE(db->GetFavorite(&records, nullptr, "Path", &parent));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("Path", records[0].path);
    EXPECT_EQ(3u, Raw("SELECT * FROM Medias", {"UUID"}).size());
    EXPECT_TRUE(Reports().empty());
}

// Before OpenDB, lookups answer false and leave the record untouched, with no report. AddMedia and
// GetConvertedPath together must leave exactly one "not opened" report. CloseDB on an unopened
// library still returns true.
TEST_F(MediasDatabase, OperationsBeforeOpenAnswerFalse) {
    sMediaRecord record;
    record.fileName = "untouched";
    EXPECT_FALSE(db->SearchMediaByName("a.jpg", record));
    EXPECT_FALSE(db->SearchMediaByUUID(FreshUUID(), record));
    EXPECT_EQ("untouched", record.fileName);
    EXPECT_FALSE(db->GetFavorite(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Reports().empty());

    EXPECT_FALSE(db->AddMedia(FreshUUID(), (mediaFolder + "/a.jpg").c_str(), "a.jpg"));
    EXPECT_EQ("", db->GetConvertedPath("/a"));
    EXPECT_EQ(std::vector<std::string>{"XCMediasDatabase ExecQuery() Exception : -1 ERROR : "
                                       "Database is not opened\n"},
              Reports());
    EXPECT_TRUE(db->CloseDB());
}

// A second record for the same old path fails and keeps the first new path. The single expected
// report comes from that refused duplicate.
TEST_F(MediasDatabase, RecordsConvertedPaths) {
    ASSERT_TRUE(Open());
    EXPECT_EQ("", db->GetConvertedPath("/never/recorded.psd"));
    ASSERT_TRUE(db->AddConvertedMedia("/a/b.psd", "/c/b.tga"));
    EXPECT_EQ("/c/b.tga", db->GetConvertedPath("/a/b.psd"));
    EXPECT_FALSE(db->AddConvertedMedia("/a/b.psd", "/d/b.tga"));
    EXPECT_EQ("/c/b.tga", db->GetConvertedPath("/a/b.psd"));
    EXPECT_TRUE(db->RemoveConvertedMedia("/a/b.psd"));
    EXPECT_EQ("", db->GetConvertedPath("/a/b.psd"));
    EXPECT_EQ(1u, Reports().size());
}

// A favourite inside the folder is stored under the placeholder, and one outside keeps its
// absolute path. The same path under the same parent is refused without a report, but is accepted
// under another parent. Lookups by path with parent, or by UUID, return the original path, and the
// parent has two children. The link resolves to the folder already stored under parent, so it is
// refused as a duplicate.
TEST_F(MediasDatabase, StoresFavouritesRelativeToTheMediaFolder) {
    ASSERT_TRUE(Open());
    const CVxlUUID parent = FreshUUID();
    const std::string inside = mediaFolder + "/shots";
    const std::string outside = dir.file("elsewhere/x.jpg");
    ASSERT_TRUE(db->AddFavorite(inside.c_str(), parent));
    ASSERT_TRUE(db->AddFavorite(outside.c_str(), parent));
    // Same path under the same parent: refused, nothing inserted.
    EXPECT_FALSE(db->AddFavorite(inside.c_str(), parent));
    EXPECT_FALSE(db->AddFavorite(outside.c_str(), parent));
    const CVxlUUID otherParent = FreshUUID();
    EXPECT_TRUE(db->AddFavorite(inside.c_str(), otherParent));

    const auto rows = Raw("SELECT * FROM Favorites ORDER BY rowid", {"ParentUUID", "Path"});
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {parent.ToString(), "%MEDIAS_PATH%/shots"},
                  {parent.ToString(), outside},
                  {otherParent.ToString(), "%MEDIAS_PATH%/shots"},
              }),
              rows);

    for (const std::string& path : {inside, outside}) {
        std::vector<sFavRecord> records;
        ASSERT_TRUE(db->GetFavorite(&records, nullptr, path.c_str(), &parent)) << path;
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(path, records[0].path);
        EXPECT_EQ(parent, records[0].parentUUID);
        std::vector<sFavRecord> byUUID;
        ASSERT_TRUE(db->GetFavorite(&byUUID, &records[0].uuid, nullptr, nullptr));
        ASSERT_EQ(1u, byUUID.size());
        EXPECT_EQ(path, byUUID[0].path);
    }
    std::vector<sFavRecord> children;
    ASSERT_TRUE(db->GetFavorite(&children, nullptr, nullptr, &parent));
    EXPECT_EQ(2u, children.size());

    // A link into the media folder is stored as its target.
    const std::string link = dir.file("shortcut");
    ASSERT_EQ(0, symlink(inside.c_str(), link.c_str()));
    EXPECT_FALSE(db->AddFavorite(link.c_str(), parent));
    EXPECT_TRUE(Reports().empty());
}

// The add helper looks up the new favourite to learn its UUID, and yields the default UUID if none
// is found. The tree is a → {b → {d}, c} and e → {f}, so removing a must remove a, b, c and d,
// leaving /e and /e/f. The x/y rows form a parent loop. Removing x deletes x, then its child y,
// then finds x already gone, so only e and f remain.
TEST_F(MediasDatabase, RemoveFavoriteRemovesTheWholeSubtree) {
    ASSERT_TRUE(Open());
    const CVxlUUID top = FreshUUID();
    auto add = [&](const std::string& path, const CVxlUUID& parent) {
        EXPECT_TRUE(db->AddFavorite(path.c_str(), parent));
        std::vector<sFavRecord> records;
        EXPECT_TRUE(db->GetFavorite(&records, nullptr, path.c_str(), &parent));
        return records.empty() ? CVxlUUID() : records[0].uuid;
    };
    const CVxlUUID a = add("/a", top);
    const CVxlUUID b = add("/a/b", a);
    add("/a/c", a);
    add("/a/b/d", b);
    const CVxlUUID e = add("/e", top);
    add("/e/f", e);

    EXPECT_TRUE(db->RemoveFavorite(a));
    const auto left = Raw("SELECT Path FROM Favorites ORDER BY Path", {"Path"});
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"/e"}, {"/e/f"}}), left);

    // A loop written into the file ends: each entry is deleted before its
    // children are looked up.
    const std::string x = CVxlUUID(std::array<unsigned char, 16>{1}).ToString();
    const std::string y = CVxlUUID(std::array<unsigned char, 16>{2}).ToString();
    Raw("INSERT INTO Favorites VALUES ('" + x + "', '" + y + "', '/x')", {});
    Raw("INSERT INTO Favorites VALUES ('" + y + "', '" + x + "', '/y')", {});
    EXPECT_TRUE(db->RemoveFavorite(CVxlUUID(x.c_str())));
    EXPECT_EQ(2u, Raw("SELECT * FROM Favorites", {"Path"}).size());
    EXPECT_TRUE(Reports().empty());
}

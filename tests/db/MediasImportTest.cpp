// Adding many media at once and importing a folder: one transaction each,
// present files skipped, links out of the folder refused; stored UUIDs that
// are not hexadecimal are skipped by the searches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

using namespace Korvel;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The tests' own idea of a media: the image layer's table is above this one.
bool IsMedia(std::string_view name) {
    // Matches by suffix, and the name must be longer than the extension, so a file named just
    // ".jpg" is not a media; notes.txt and the VxlMediaDB.db library file fail every suffix.
    for (std::string_view extension : {".jpg", ".hdr", ".mov"})
        if (name.size() > extension.size() &&
            name.substr(name.size() - extension.size()) == extension)
            return true;
    return false;
}

// Gives the reason of the first refusal with exactly this path, or a marker no expected reason
// equals, so checking a path that was never refused fails with a readable message.
std::string ReasonFor(const sMediaImportResult& result, const std::string& path) {
    for (const auto& refusal : result.refused)
        if (refusal.path == path) return refusal.reason;
    return "<not refused>";
}

// Each test gets a fresh temporary directory with the media folder inside it, and the database
// file sits in that folder, so every scan meets the library file itself.
class MediasImport : public testing::Test {
protected:
    void SetUp() override {
        // The folder must be new: a leftover folder fails here instead of mixing results from an
        // earlier run.
        ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0700));
        // StoredPaths strips this URL prefix from every stored path, so the stored records must
        // begin with it.
        url = CChemin(mediaFolder).DonneURL();
        // Create hands back the interface pointer; it is cast to reach the concrete class's
        // methods, and TearDown releases it through Destroy.
        db = static_cast<XCMediasDatabase*>(XIMediasDatabase::Create(url.c_str()));
        ASSERT_TRUE(db->OpenDB(dbPath.c_str()));
    }
    void TearDown() override { db->Destroy(); }

    // Creates each missing folder on the way, then writes a one-byte file. For "sub/deep/c.mov"
    // the loop starts at the slash after mediaFolder, makes mediaFolder/sub, then
    // mediaFolder/sub/deep, and stops at the last slash; for "a.jpg" it never runs. Failures from
    // folders that already exist are ignored.
    void Make(const std::string& relative) {
        const std::string path = mediaFolder + "/" + relative;
        const size_t slash = path.rfind('/');
        std::string folder;
        for (size_t at = mediaFolder.size(); at < slash; at = path.find('/', at + 1)) {
            folder = path.substr(0, path.find('/', at + 1));
            mkdir(folder.c_str(), 0700);
        }
        writeFile(path, "x");
    }
    // Opens a second connection on the same file to run SQL the class has no method for, such as
    // triggers and damaged rows.
    void Raw(const std::string& sql) {
        XCSQLiteDatabase raw;
        ASSERT_EQ(0, raw.Open(dbPath));
        raw.ExecQuery(sql, nullptr, true);
    }
    // Compares folder-relative paths like "/a.jpg", in whatever order ListMedias returns them.
    std::vector<std::string> StoredPaths() {
        std::vector<sMediaRecord> records;
        EXPECT_TRUE(db->ListMedias(records));
        std::vector<std::string> paths;
        for (const auto& record : records)
            paths.push_back(record.path.substr(url.size()));
        return paths;
    }

    // Declared first because mediaFolder and dbPath are computed from it, and members are built in
    // declaration order.
    TempDir dir;
    std::string mediaFolder = dir.file("Medias");
    std::string dbPath = mediaFolder + "/VxlMediaDB.db";
    std::string url;
    dbtest::RecordingReporter reporter;
    // Built from reporter's address, so reporter must be declared before it; the damaged-UUID test
    // reads reporter.messages.
    XStPushReporter scope{&reporter, false};
    XCMediasDatabase* db = nullptr;
};

}  // namespace

TEST_F(MediasImport, ImportsEveryMediaOnceAndSkipsWhatIsPresent) {
    // Four names match IsMedia; e.jpg is then added by hand so the import counts it as present,
    // and "c d%.mov" carries a space and a percent sign to check escaping.
    for (const char* file : {"a.jpg", "sub/b.hdr", "sub/deep/c d%.mov", "notes.txt", "sub/e.jpg"})
        Make(file);
    CVxlUUID uuid;
    uuid.NewUUID();
    ASSERT_TRUE(db->AddMedia(uuid, (mediaFolder + "/sub/e.jpg").c_str(), "e.jpg"));

    // The callback must see done rise by exactly one each call; total is checked at its last
    // value, 4, which is three added plus one present.
    size_t lastDone = 0, lastTotal = 0;
    auto result = db->ImportMedias({}, IsMedia, [&](size_t done, size_t total) {
        EXPECT_EQ(lastDone + 1, done);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(3u, result.added);
    EXPECT_EQ(1u, result.present);  // e.jpg, added before
    EXPECT_EQ(2u, result.ignored);  // notes.txt and the library file itself
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(4u, lastTotal);
    EXPECT_EQ(4u, lastDone);
    // Stored paths are escaped: the space becomes %20 and the percent sign %25.
    EXPECT_EQ(
        (std::vector<std::string>{"/a.jpg", "/sub/b.hdr", "/sub/deep/c%20d%25.mov", "/sub/e.jpg"}),
        StoredPaths());

    // The stored form is the one AddMedia gives: the search finds the same path.
    sMediaRecord record;
    // The search takes the plain file name and finds the escaped stored path.
    ASSERT_TRUE(db->SearchMediaByName("c d%.mov", record));
    EXPECT_EQ(url + "/sub/deep/c%20d%25.mov", record.path);

    // Importing again, the folder or one file of it by a relative path, adds nothing.
    ASSERT_EQ(0, chdir(mediaFolder.c_str()));
    // Relative names resolve against the current directory, hence the chdir. "sub" gives three
    // present (b.hdr, c d%.mov, e.jpg), "a.jpg" one, and the absolute b.hdr one more: 5, since
    // naming a file twice counts it twice.
    result = db->ImportMedias({"sub", "a.jpg", mediaFolder + "/sub/b.hdr"}, IsMedia);
    ASSERT_EQ(0, chdir("/"));
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(0u, result.added);
    EXPECT_EQ(5u, result.present);  // b.hdr named twice
    // CountMedias returns an int, so the expected value is not unsigned.
    EXPECT_EQ(4, db->CountMedias());
}

TEST_F(MediasImport, NeverFollowsALinkOutOfTheMediaFolder) {
    const std::string outside = dir.file("Outside");
    ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
    writeFile(outside + "/secret.jpg", "x");
    Make("real/inside.jpg");
    struct Link {
        const char* name;
        std::string target;
    };
    // Five links: to a file outside, to the outside folder, back to the media folder itself, a
    // relative link to a file inside, and one to a file that does not exist.
    for (const Link& link : {Link{"out.jpg", outside + "/secret.jpg"}, Link{"outfolder", outside},
                             Link{"loop", mediaFolder}, Link{"again.jpg", "real/inside.jpg"},
                             Link{"broken.jpg", mediaFolder + "/nothing.jpg"}})
        ASSERT_EQ(0, symlink(link.target.c_str(), (mediaFolder + "/" + link.name).c_str()));

    auto result = db->ImportMedias({}, IsMedia);
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(1u, result.added);
    EXPECT_EQ(1u, result.present);  // the link to a file inside is that file
    EXPECT_EQ("link leads out of the media folder", ReasonFor(result, mediaFolder + "/out.jpg"));
    EXPECT_EQ("broken link", ReasonFor(result, mediaFolder + "/broken.jpg"));
    // Only out.jpg and broken.jpg are refused; the links to folders, outfolder and loop, add
    // nothing and are not reported during the scan.
    EXPECT_EQ(2u, result.refused.size());
    EXPECT_EQ(std::vector<std::string>{"/real/inside.jpg"}, StoredPaths());

    // Named directly, a path that leads out is refused too.
    result = db->ImportMedias({mediaFolder + "/outfolder", outside + "/secret.jpg"}, IsMedia);
    // Named directly, the reason differs from the scan's link reason, and the refusal is keyed by
    // the path as given rather than the link's target.
    EXPECT_EQ("outside the media folder", ReasonFor(result, mediaFolder + "/outfolder"));
    EXPECT_EQ("outside the media folder", ReasonFor(result, outside + "/secret.jpg"));
    EXPECT_EQ(0u, result.added);
}

TEST_F(MediasImport, RefusesWhatCannotBeReadAndImportsTheRest) {
    Make("good.jpg");
    // Quotes of either kind are plain characters of a stored name.
    Make("say \"cheese\".jpg");
    Make("it's.jpg");
    // A FIFO with a media suffix checks that entries are filtered by file type as well as name.
    ASSERT_EQ(0, mkfifo((mediaFolder + "/pipe.jpg").c_str(), 0600));
    // A folder nested past the longest path the system opens: unreadable
    // even for root.
    int fd = open(mediaFolder.c_str(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(fd, 0);
    // 25 levels of 200 characters make a path of about 5000 bytes, past the 4096 checked below;
    // mkdirat and openat use one short relative name each time, so creating them never names the
    // full path.
    const std::string level(200, 'd');
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(0, mkdirat(fd, level.c_str(), 0700));
        const int next = openat(fd, level.c_str(), O_DIRECTORY | O_RDONLY);
        close(fd);
        // The new descriptor is stored in fd before the check, so the close after the loop
        // releases the last one opened.
        ASSERT_GE(fd = next, 0);
    }
    close(fd);
    std::string unreadable;
    // Root ignores a mode of 0, so the locked folder is tried only for other users.
    if (geteuid() != 0) {
        Make("locked/hidden.jpg");
        unreadable = mediaFolder + "/locked";
        ASSERT_EQ(0, chmod(unreadable.c_str(), 0));
    }

    auto result = db->ImportMedias({}, IsMedia);
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(3u, result.added);
    EXPECT_EQ("not a regular file", ReasonFor(result, mediaFolder + "/pipe.jpg"));
    const auto tooLong =
        std::find_if(result.refused.begin(), result.refused.end(),
                     [](const auto& refusal) { return refusal.path.size() > 4096; });
    // The deep folder is found by its path length over 4096 rather than by name.
    ASSERT_NE(result.refused.end(), tooLong);
    EXPECT_EQ(strerror(ENAMETOOLONG), tooLong->reason);
    if (!unreadable.empty()) {
        EXPECT_EQ(strerror(EACCES), ReasonFor(result, unreadable));
        // Gives access back so the temporary directory can be removed.
        chmod(unreadable.c_str(), 0700);
    }
    // Each quoted name is stored and found as written, with exactly one match.
    for (const char* name : {"good.jpg", "say \"cheese\".jpg", "it's.jpg"}) {
        std::vector<sMediaRecord> records;
        EXPECT_TRUE(db->SearchMediasByName(name, records));
        ASSERT_EQ(1u, records.size()) << name;
        EXPECT_EQ(name, records[0].fileName);
    }

    // Undo the deep nesting from the inside out, one short name at a time,
    // since its full path cannot be named.
    for (int depth = 25; depth > 0; --depth) {
        // Each pass walks down depth-1 levels from the folder and removes the innermost remaining
        // level, deepest first.
        ASSERT_EQ(0, chdir(mediaFolder.c_str()));
        for (int i = 0; i < depth - 1; ++i)
            ASSERT_EQ(0, chdir(level.c_str()));
        ASSERT_EQ(0, rmdir(level.c_str()));
    }
    ASSERT_EQ(0, chdir("/"));
}

TEST_F(MediasImport, AFailedInsertLeavesNothingOfTheImport) {
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"})
        Make(file);
    // The file itself refuses one row, as a full disk or a foreign rule would.
    Raw("CREATE TRIGGER refuse BEFORE INSERT ON Medias WHEN NEW.FileName = 'b.jpg' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger fails the b.jpg insert, and the count of 0 shows the rows already inserted in
    // the same import were rolled back too.
    auto result = db->ImportMedias({}, IsMedia);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(0u, result.added);
    EXPECT_EQ(0, db->CountMedias());

    std::vector<sMediaToAdd> medias;
    for (const char* file : {"a.jpg", "b.jpg"}) {
        medias.push_back({CVxlUUID(), mediaFolder + "/" + file, file});
        medias.back().uuid.NewUUID();
    }
    // Same for the batch call: b.jpg fails it and a.jpg is not kept.
    EXPECT_FALSE(db->AddMedias(medias));
    EXPECT_EQ(0, db->CountMedias());
    medias.pop_back();
    // Without b.jpg the batch goes through.
    EXPECT_TRUE(db->AddMedias(medias));
    EXPECT_EQ(1, db->CountMedias());
    // A path outside the folder refuses the whole batch before writing.
    medias.push_back({CVxlUUID(), dir.file("elsewhere.jpg"), "elsewhere.jpg"});
    medias.back().uuid.NewUUID();
    // The first entry gets a new UUID so that only the outside path can be the cause of the
    // refusal.
    medias[0].uuid.NewUUID();
    EXPECT_FALSE(db->AddMedias(medias));
    EXPECT_EQ(1, db->CountMedias());
}

TEST_F(MediasImport, DamagedUUIDsAreReportedAndSkipped) {
    Make("f.jpg");
    CVxlUUID good;
    good.NewUUID();
    ASSERT_TRUE(db->AddMedia(good, (mediaFolder + "/f.jpg").c_str(), "f.jpg"));
    // This row shares f.jpg's file name but has a UUID text that is not hexadecimal, so both
    // searches meet it and must skip it.
    Raw("INSERT INTO Medias VALUES ('not hex', '%MEDIAS_PATH%/g.jpg', 'f.jpg')");

    sMediaRecord record;
    EXPECT_TRUE(db->SearchMediaByName("f.jpg", record));
    EXPECT_EQ(good, record.uuid);
    std::vector<sMediaRecord> records;
    EXPECT_TRUE(db->SearchMediasByName("f.jpg", records));
    EXPECT_EQ(1u, records.size());
    const auto damagedReport = "XCMediasDatabase: skipping a row with a damaged UUID (not hex)\n";
    ASSERT_FALSE(reporter.messages.empty());
    // The report quotes the damaged value, and it is the last message received.
    EXPECT_EQ(damagedReport, reporter.messages.back().second);

    // Favourites: a damaged child is skipped by the search and removed with
    // its parent's subtree.
    const CVxlUUID top;
    // A default-built CVxlUUID is passed as the parent of "/a", and the same value finds it again.
    ASSERT_TRUE(db->AddFavorite("/a", top));
    std::vector<sFavRecord> favorites;
    ASSERT_TRUE(db->GetFavorite(&favorites, nullptr, "/a", &top));
    const std::string a = favorites[0].uuid.ToString();
    // A child of /a with a damaged UUID, then a grandchild whose parent column holds that damaged
    // text.
    Raw("INSERT INTO Favorites VALUES ('bad', '" + a + "', '/a/bad')");
    Raw("INSERT INTO Favorites VALUES ('" + CVxlUUID(std::array<unsigned char, 16>{7}).ToString() +
        "', 'bad', '/a/bad/grandchild')");
    favorites.clear();
    const CVxlUUID parentA(a.c_str());
    EXPECT_TRUE(db->GetFavorite(&favorites, nullptr, nullptr, &parentA));
    EXPECT_TRUE(favorites.empty());  // the only child is damaged
    EXPECT_TRUE(db->RemoveFavorite(parentA));
    XCSQLiteDatabase raw;
    ASSERT_EQ(0, raw.Open(dbPath));
    XCSQLiteResult left;
    raw.ExecQuery("SELECT * FROM Favorites", &left, false);
    // Removing /a also removes the damaged child and the grandchild under it: no row is left.
    EXPECT_EQ(0u, left.GetRowCount());
}

TEST_F(MediasImport, RemoveFavoriteRemovesTheWholeSubtreeOrNothing) {
    const CVxlUUID top;
    ASSERT_TRUE(db->AddFavorite("/a", top));
    std::vector<sFavRecord> favorites;
    ASSERT_TRUE(db->GetFavorite(&favorites, nullptr, "/a", &top));
    const CVxlUUID a = favorites[0].uuid;
    ASSERT_TRUE(db->AddFavorite("/a/b", a));
    ASSERT_TRUE(db->AddFavorite("/a/c", a));
    // The trigger blocks deleting /a/c, so removing /a's subtree fails part way.
    Raw("CREATE TRIGGER keep BEFORE DELETE ON Favorites WHEN OLD.Path = '/a/c' "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_FALSE(db->RemoveFavorite(a));
    favorites.clear();
    EXPECT_TRUE(db->GetFavorite(&favorites, nullptr, nullptr, nullptr));
    // All three rows are still there: the partial delete was undone.
    EXPECT_EQ(3u, favorites.size());
    Raw("DROP TRIGGER keep");
    EXPECT_TRUE(db->RemoveFavorite(a));
    favorites.clear();
    // With the trigger dropped the whole subtree goes, and GetFavorite returns false on an empty
    // table.
    EXPECT_FALSE(db->GetFavorite(&favorites, nullptr, nullptr, nullptr));
}

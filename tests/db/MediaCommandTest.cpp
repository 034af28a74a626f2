// vexlor-media and the library it fills, with real processes: the command's
// conventions, a large import read back by other processes, an import killed
// half-way, and a search that waits for an import to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"

using namespace Korvel;
using testsupport::ProgramResult;
using testsupport::TempDir;
using testsupport::writeFile;

#ifdef VEXLOR_MEDIA_COMMAND

namespace {

bool IsJpeg(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".jpg";
}

class MediaCommand : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, mkdir(mediaFolder.c_str(), 0700)); }

    ProgramResult Run(const std::vector<std::string>& args) {
        return testsupport::runProgram(VEXLOR_MEDIA_COMMAND, args, scratch.path());
    }
    ProgramResult RunIn(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--folder", mediaFolder};
        all.insert(all.end(), args.begin(), args.end());
        return Run(all);
    }
    void MakeFiles(int count) {
        for (int i = 0; i < count; ++i)
            writeFile(mediaFolder + "/" + std::to_string(i) + ".jpg", "x");
    }
    std::string Pragma(const std::string& sql, const std::string& column) {
        XCSQLiteDatabase raw;
        EXPECT_EQ(0, raw.Open(dbPath));
        XCSQLiteResult result;
        raw.ExecQuery(sql, &result, false);
        return result.GetRowCount() ? result.GetRow(0)->GetString(column, "") : "";
    }

    TempDir dir;
    TempDir scratch;
    std::string mediaFolder = dir.file("Medias");
    std::string dbPath = mediaFolder + "/VxlMediaDB.db";
    std::string url = CChemin(mediaFolder).DonneURL();
};

using testsupport::startChild;

}  // namespace

TEST_F(MediaCommand, FollowsTheCommandConventions) {
    const std::string missing = dir.file("nowhere");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;  // part of standard error
    } cases[] = {
        {{}, 2, "vexlor-media: missing command\nTry 'vexlor-media --help'"},
        {{"--bogus", "list"}, 2, "unrecognized option '--bogus'"},
        {{"--folder"}, 2, "option '--folder' requires an argument"},
        {{"-f", mediaFolder, "frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"-f", mediaFolder, "search"}, 2, "search: expects one NAME"},
        {{"-f", mediaFolder, "list", "extra"}, 2, "list: takes no operand"},
        {{"-f", mediaFolder, "--json", "import"},
         2,
         "'--json' is only for list, search and favorites list"},
        // -j is vexlor-image's --jobs; JSON is asked by its long name alone.
        {{"-f", mediaFolder, "-j", "list"}, 2, "unrecognized option '-j'"},
        {{"-f", mediaFolder, "remove"}, 2, "remove: missing PATH"},
        {{"-f", mediaFolder, "favorites", "remove", "xyz"}, 2, "not a UUID"},
        {{"-f", mediaFolder, "favorites", "frob"}, 2, "unknown action 'frob'"},
        {{"-f", missing, "list"}, 1, "vexlor-media: "},
        {{"-f", mediaFolder, "remove", mediaFolder + "/never.jpg"},
         1,
         "never.jpg: not in the library"},
        {{"-f", mediaFolder, "favorites", "remove", "00000000000000000000000000000001"},
         1,
         "no such favourite"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run(c.args);
        std::string shown;
        for (const auto& arg : c.args)
            shown += arg + " ";
        EXPECT_EQ(c.status, result.status) << shown << result.err;
        EXPECT_NE(std::string::npos, result.err.find(c.err)) << shown << result.err;
        EXPECT_EQ("", result.out) << shown;
    }
    // Nothing of a usage error touched the folder.
    EXPECT_FALSE(testsupport::exists(missing));

    ProgramResult result = Run({"--help"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("Usage: vexlor-media [OPTION]... COMMAND"));
    result = Run({"--version"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("vexlor-media "));
}

TEST_F(MediaCommand, ImportsCountsAndReadsBackItsLibrary) {
    writeFile(mediaFolder + "/a.jpg", "x");
    ASSERT_EQ(0, mkdir((mediaFolder + "/sub").c_str(), 0700));
    writeFile(mediaFolder + "/sub/b.hdr", "x");
    writeFile(mediaFolder + "/notes.txt", "x");
    writeFile(dir.file("outside.jpg"), "x");
    ASSERT_EQ(0, symlink(dir.file("outside.jpg").c_str(), (mediaFolder + "/out.jpg").c_str()));

    ProgramResult result = RunIn({"import"});
    EXPECT_EQ(1, result.status);  // the link that leads out fails
    EXPECT_EQ("imported 2, present 0, refused 1\n", result.out);
    EXPECT_EQ("vexlor-media: " + mediaFolder + "/out.jpg: link leads out of the media folder\n",
              result.err);
    result = RunIn({"import", "sub"});  // relative to the current folder: outside
    EXPECT_EQ(1, result.status);
    result = RunIn({"import", mediaFolder + "/sub"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("imported 0, present 1, refused 0\n", result.out);

    result = RunIn({"search", "b.hdr"});
    EXPECT_EQ(0, result.status);
    EXPECT_NE(std::string::npos, result.out.find("\t" + mediaFolder + "/sub/b.hdr\n"));
    result = RunIn({"search", "--contains", ".jp", "--json"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("[\n{\"uuid\": \""));
    EXPECT_NE(std::string::npos, result.out.find("\"path\": \"" + mediaFolder +
                                                 "/a.jpg\", \"file_name\": \"a.jpg\"}\n]\n"));

    EXPECT_EQ(0, RunIn({"remove", mediaFolder + "/a.jpg"}).status);
    result = RunIn({"list"});
    EXPECT_EQ(1, std::count(result.out.begin(), result.out.end(), '\n'));

    EXPECT_EQ(0, RunIn({"favorites", "add", mediaFolder + "/sub"}).status);
    result = RunIn({"favorites", "list"});
    ASSERT_EQ(0, result.status);
    const std::string uuid = result.out.substr(0, 32);
    EXPECT_EQ(uuid + "\t00000000000000000000000000000000\t" + mediaFolder + "/sub\n", result.out);
    result = RunIn({"favorites", "list", "--json"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("[\n{\"uuid\": \"" + uuid +
                  "\", \"parent\": \"00000000000000000000000000000000\", \"path\": \"" +
                  mediaFolder + "/sub\"}\n]\n",
              result.out);
    EXPECT_EQ(0, RunIn({"favorites", "remove", uuid}).status);
    EXPECT_EQ("", RunIn({"favorites", "list"}).out);
}

TEST_F(MediaCommand, JsonCarriesEveryNameAsValidText) {
    // A tab, a backslash and a byte that is not UTF-8 in file names.
    for (const char* name :
         {"tab\there.jpg", "back\\slash.jpg", "bad\xff.jpg", "\xc3\xa9t\xc3\xa9.jpg"})
        writeFile(mediaFolder + "/" + name, "x");
    ASSERT_EQ(0, RunIn({"import"}).status);
    const ProgramResult result = RunIn({"list", "--json"});
    ASSERT_EQ(0, result.status);
    for (const char* shown :
         {"\"file_name\": \"tab\\u0009here.jpg\"", "\"file_name\": \"back\\\\slash.jpg\"",
          "\"file_name\": \"bad\\udcff.jpg\"", "\"file_name\": \"\xc3\xa9t\xc3\xa9.jpg\""})
        EXPECT_NE(std::string::npos, result.out.find(shown)) << shown << "\n" << result.out;
}

TEST_F(MediaCommand, TheUtilitysMediaFolderIsTheDefault) {
    const std::string config = dir.file("config");
    ASSERT_EQ(0, mkdir(config.c_str(), 0700));
    ASSERT_EQ(0, mkdir((config + "/Vexlor").c_str(), 0700));
    writeFile(dir.file("config/Vexlor/com.vexlor.VexlorUtility.conf").c_str(),
              "[General]\nMediaFolderPath=" + mediaFolder + "\n");
    writeFile(mediaFolder + "/a.jpg", "x");
    const char* saved = getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const ProgramResult result = Run({"import"});
    unsetenv("XDG_CONFIG_HOME");
    if (saved) setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("imported 1, present 0, refused 0\n", result.out) << result.err;
    EXPECT_TRUE(testsupport::exists(dbPath));
}

TEST_F(MediaCommand, OtherProcessesSeeEveryImportedFileExactlyOnce) {
    constexpr int kFiles = 10000;
    MakeFiles(kFiles);
    ProgramResult result = RunIn({"import"});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ("imported 10000, present 0, refused 0\n", result.out);

    result = RunIn({"list", "--json"});
    ASSERT_EQ(0, result.status);
    std::map<std::string, int> seen;
    const std::string key = "\"file_name\": \"";
    for (size_t at = result.out.find(key); at != std::string::npos;
         at = result.out.find(key, at + 1)) {
        const size_t begin = at + key.size();
        ++seen[result.out.substr(begin, result.out.find('"', begin) - begin)];
    }
    EXPECT_EQ(static_cast<size_t>(kFiles), seen.size());
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(1, seen[std::to_string(i) + ".jpg"]) << i;
    for (int i : {0, 4999, 9999}) {
        result = RunIn({"search", std::to_string(i) + ".jpg"});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(1, std::count(result.out.begin(), result.out.end(), '\n')) << i;
    }
}

TEST_F(MediaCommand, AnImportKilledHalfWayLeavesNoneOfItsRows) {
    constexpr int kFiles = 2000;
    MakeFiles(kFiles);
    ASSERT_EQ(0, RunIn({"list"}).status);  // the library exists, empty
    int halfway[2];
    ASSERT_EQ(0, pipe(halfway));
    const pid_t importer = startChild([&] {
        close(halfway[0]);
        auto* db = static_cast<XCMediasDatabase*>(XIMediasDatabase::Create(url.c_str()));
        if (!db->OpenDB(dbPath.c_str())) return 2;
        db->ImportMedias({}, IsJpeg, [&](size_t done, size_t total) {
            if (done != total / 2) return;
            if (write(halfway[1], "h", 1) != 1) _exit(3);
            for (;;)
                pause();  // killed here, inside the transaction
        });
        return 4;
    });
    ASSERT_GT(importer, 0);
    close(halfway[1]);
    char byte;
    ASSERT_EQ(1, read(halfway[0], &byte, 1));
    close(halfway[0]);
    ASSERT_EQ(0, kill(importer, SIGKILL));
    int status = 0;
    ASSERT_EQ(importer, waitpid(importer, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ("ok", Pragma("PRAGMA integrity_check", "integrity_check"));
    EXPECT_EQ("0", Pragma("SELECT COUNT(*) AS n FROM Medias", "n"));
    // The next import finds the library usable and does the whole work.
    const ProgramResult result = RunIn({"import"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("imported 2000, present 0, refused 0\n", result.out);
}

TEST_F(MediaCommand, ASearchDuringAnImportWaitsForItAndSucceeds) {
    constexpr int kFiles = 2000;
    MakeFiles(kFiles);
    ASSERT_EQ(0, RunIn({"list"}).status);
    int halfway[2], go[2];
    ASSERT_EQ(0, pipe(halfway));
    ASSERT_EQ(0, pipe(go));
    const pid_t importer = startChild([&] {
        close(halfway[0]);
        close(go[1]);
        auto* db = static_cast<XCMediasDatabase*>(XIMediasDatabase::Create(url.c_str()));
        if (!db->OpenDB(dbPath.c_str())) return 2;
        const auto result = db->ImportMedias({}, IsJpeg, [&](size_t done, size_t total) {
            if (done != total / 2) return;
            char byte;
            if (write(halfway[1], "h", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
        });
        if (!result.completed || result.added != kFiles) return 4;
        return db->Destroy() ? 0 : 5;
    });
    ASSERT_GT(importer, 0);
    close(halfway[1]);
    close(go[0]);
    char byte;
    ASSERT_EQ(1, read(halfway[0], &byte, 1));
    // The importer holds the library; a searcher started now has to wait.
    const pid_t searcher = fork();
    if (searcher == 0) {
        const char* args[] = {VEXLOR_MEDIA_COMMAND, "--folder", mediaFolder.c_str(), "search",
                              "1999.jpg",           nullptr};
        execv(args[0], const_cast<char**>(args));
        _exit(127);
    }
    ASSERT_GT(searcher, 0);
    ASSERT_EQ(1, write(go[1], "g", 1));  // let the import finish
    int status = 0;
    ASSERT_EQ(importer, waitpid(importer, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(searcher, waitpid(searcher, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(halfway[0]);
    close(go[1]);
}

#endif

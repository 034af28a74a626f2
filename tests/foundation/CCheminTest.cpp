#include "foundation/CChemin.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/XCReporter.h"

using Korvel::CChemin;
using testsupport::TempDir;

namespace {

// Keeps every message with its kind, in arrival order, so a test can check both; a test installs
// it with XStPushReporter and reads the messages afterwards.
class CollectingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override { messages.emplace_back(kind, text); }
    std::vector<std::pair<EMsgType, std::string>> messages;
};

// The entry names of a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, so to the callers a missing folder looks
    // the same as an empty one.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Leaving out "." and ".." lets an emptied folder compare equal to an empty vector.
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives entries in no set order; sorting lets tests compare against a literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

// lstat reports a link's own mode rather than its target's; masking with 07777 drops the file
// type, so a 0755 folder yields 0755 and not 040755.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

}  // namespace

// %20 decodes to a space in the path, each query pair becomes a parameter, and writing the address
// back gives the input byte for byte; DonneNomURL is the last name followed by the query.
TEST(CCheminAddress, ReadsPathAndParametersAndWritesTheSameAddress) {
    const char* address = "file:///Users/a%20b/c.txt?x=1&y=2";
    CChemin path(CChemin::kURL, address);
    EXPECT_EQ("/Users/a b/c.txt", path.str());
    EXPECT_EQ("1", path.DonneParametre("x"));
    EXPECT_EQ("2", path.DonneParametre("y"));
    EXPECT_EQ(address, path.DonneURL());
    EXPECT_EQ("c.txt?x=1&y=2", path.DonneNomURL());
}

// Parameters are added zeta first but written alpha first, so the query comes out sorted by name;
// the space, '%' and '?' in the path are escaped as %20, %25 and %3F, so the '?' in the name is
// not read back as the start of the query.
TEST(CCheminAddress, RoundTripsEscapedBytesAndParametersInNameOrder) {
    CChemin path("/no such/50%/why?.txt");
    path.AjouteParametre("zeta", "last");
    path.AjouteParametre("alpha", "first");
    const std::string url = path.DonneURL();
    EXPECT_EQ("file:///no%20such/50%25/why%3F.txt?alpha=first&zeta=last", url);
    CChemin back(CChemin::kURL, url.c_str());
    EXPECT_EQ(path.str(), back.str());
    EXPECT_EQ(path.Parametres(), back.Parametres());
}

TEST(CCheminAddress, QueryEdgeCases) {
    // A trailing "?" gives no parameters; the last "?" splits; a repeated name keeps its first
    // value.
    CChemin trailing(CChemin::kURL, "file:///x/y?");
    EXPECT_EQ("/x/y", trailing.str());
    EXPECT_TRUE(trailing.Parametres().empty());

    CChemin repeated(CChemin::kURL, "file:///x/y?a=1&a=2&b=");
    EXPECT_EQ("1", repeated.DonneParametre("a"));
    EXPECT_EQ("", repeated.DonneParametre("b"));
    // Two names, not three: the second a=2 is dropped, and "b=" is kept with an empty value.
    EXPECT_EQ(2u, repeated.Parametres().size());

    // Only the last '?' starts the query, so the earlier one stays part of the path.
    CChemin lastQuestion(CChemin::kURL, "file:///x?y?k=v");
    EXPECT_EQ("/x?y", lastQuestion.str());
    EXPECT_EQ("v", lastQuestion.DonneParametre("k"));

    // A "%" without two hexadecimal digits stays as it is, also at the very end.
    EXPECT_EQ("/a%zz%4", CChemin(CChemin::kURL, "file:///a%zz%4").str());
    // Two hexadecimal digits do decode, here to 'A'.
    EXPECT_EQ("/A", CChemin(CChemin::kURL, "file:///%41").str());
}

// The first four cases fail on the scheme, a null pointer the same way as an empty string; the
// last three fail on the query, where every pair needs an '=' and a trailing '&' leaves an empty
// pair.
TEST(CCheminAddress, RefusesInvalidForms) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"http://host/x", "URL invalid"},
        {"file:/x", "URL invalid"},
        {"", "URL invalid"},
        {nullptr, "URL invalid"},
        {"file:///x?a=1&b", "URL parameter is invalid"},
        {"file:///x?a=1&", "URL parameter is invalid"},
        {"file:///x?flag", "URL parameter is invalid"},
    };
    // Any exception of another type escapes this catch and fails the test, so the type of the
    // error is checked as well as its text.
    for (const Case& c : cases) {
        try {
            CChemin path(CChemin::kURL, c.url);
            ADD_FAILURE() << "no error for " << (c.url ? c.url : "null");
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(c.error, e.what()) << (c.url ? c.url : "null");
        }
    }
}

// The full path under /SomeVolume does not exist but the rest of it does, so the leading folder
// name is dropped and the result is the temporary file's own path.
TEST(CCheminAddress, DropsAMissingVolumeNameWhenTheRestExists) {
    TempDir dir;
    testsupport::writeFile(dir.file("f.txt"), "x");
    const std::string url = "file:///SomeVolume" + dir.file("f.txt");
    EXPECT_EQ(dir.file("f.txt"), CChemin(CChemin::kURL, url.c_str()).str());
}

// Ajoute puts exactly one '/' between the base and the name, and an empty base gives "/x". Remonte
// cuts at the last '/', so a trailing '/' removes only that slash and "/x" gives an empty path.
TEST(CCheminNames, SplitsAndJoinsPaths) {
    EXPECT_EQ("/tmp/x", CChemin("/tmp/").Ajoute("x").str());
    EXPECT_EQ("/tmp/x", CChemin("/tmp").Ajoute("x").str());
    EXPECT_EQ("/x", CChemin("").Ajoute("x").str());

    EXPECT_EQ("/var/tmp/app", CChemin("/var/tmp/app/").Remonte().str());
    EXPECT_EQ("/var/tmp", CChemin("/var/tmp/app").Remonte().str());
    EXPECT_EQ("", CChemin("/x").Remonte().str());

    // Only the last name's last dot counts: "b.c.d" keeps "b.c", and a dot in a folder name, as in
    // "/a.b/c", is no extension.
    EXPECT_EQ("b.c", CChemin("/a/b.c.d").DonneNomSansExtension());
    EXPECT_EQ("b.c", CChemin("b.c").DonneNomSansExtension());
    EXPECT_EQ("c", CChemin("/a.b/c").DonneNomSansExtension());

    EXPECT_STREQ("b.c", CChemin("/a/b.c").DonneNom());
    EXPECT_STREQ("plain", CChemin("plain").DonneNom());
    // The folder part keeps its trailing '/'.
    EXPECT_EQ("/a/", CChemin("/a/b.c").DonneChemin());

    // The text from the last name's last dot is replaced; a name without a dot gets the extension
    // appended, even when a folder before it has a dot.
    EXPECT_EQ("/a/b.png", CChemin("/a/b.tga").ChangeExtension(".png").str());
    EXPECT_EQ("/a.x/b.png", CChemin("/a.x/b").ChangeExtension(".png").str());  // dot in a folder
    EXPECT_EQ("noext.png", CChemin("noext").ChangeExtension(".png").str());
}

// A copy, or a path made by Ajoute or Remonte, starts with no parameters; only the original keeps
// them. Adding a name again replaces its value, unlike a repeated name in an address, and removing
// an absent name does nothing.
TEST(CCheminNames, CopiesAndDerivedPathsCarryNoParameters) {
    CChemin path("/a/b");
    path.AjouteParametre("k", "v");
    EXPECT_TRUE(CChemin(path).Parametres().empty());
    EXPECT_TRUE(path.Ajoute("c").Parametres().empty());
    EXPECT_TRUE(path.Remonte().Parametres().empty());
    path.AjouteParametre("k", "w");
    EXPECT_EQ("w", path.DonneParametre("k"));
    path.DetruitParametre("k");
    path.DetruitParametre("absent");
    EXPECT_EQ("", path.DonneParametre("k"));
}

// Both calls need a '/' to cut at and throw otherwise. The leading '+' turns each lambda without
// captures into a plain function pointer, so both share one type in the list.
TEST(CCheminNames, RaisesWithoutSlash) {
    for (auto call : {+[](const CChemin& p) { (void)p.Remonte(); },
                      +[](const CChemin& p) { (void)p.DonneChemin(); }}) {
        try {
            call(CChemin("noslash"));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("Path doesn't contain '/'", e.what());
        }
    }
}

// Case is ignored and the extension may be given with or without its dot; a name shorter than the
// extension, such as "ga" against ".tga", is simply false.
TEST(CCheminNames, TestsExtensionWithoutRegardToCase) {
    EXPECT_TRUE(CChemin("/x/y.tga").TestExtension(".TGA"));
    EXPECT_TRUE(CChemin("/x/y.TGA").TestExtension("tga"));
    EXPECT_FALSE(CChemin("/x/y.tga").TestExtension(".png"));
    EXPECT_FALSE(CChemin("ga").TestExtension(".tga"));
}

// The output is a length byte followed by the path bytes with no terminator, so 255 bytes fill the
// 256-byte buffer exactly: out[0] is 255 and out[1..255] is the path. At 256 bytes the length does
// not fit a byte and runtime_error is thrown.
TEST(CCheminNames, WritesLengthPrefixedPathUpTo255Bytes) {
    unsigned char out[256] = {};
    const std::string longest(255, 'a');
    CChemin(longest).CheminMac(out);
    EXPECT_EQ(255, out[0]);
    EXPECT_EQ(longest, std::string(reinterpret_cast<char*>(out + 1), 255));
    try {
        CChemin(std::string(256, 'a')).CheminMac(out);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Path too long", e.what());
    }
}

// A leading ':' marks a relative path: each ':' becomes '\', and an empty name between two colons
// becomes "..", so ":a::b" gives ".\a\..\b". A path without ':' is left as it is; "Disk:a" does
// not start with ':', so it throws and keeps its text.
TEST(CCheminNames, RewritesColonPathsAsBackslashPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {":a::b", ".\\a\\..\\b"}, {":a:b:c", ".\\a\\b\\c"}, {":f", ".\\f"},
        {"::", ".\\..\\"},        {"no/colon", "no/colon"},
    };
    for (const auto& [in, out] : cases) {
        CChemin path(in);
        path.RelatifMacVersWin();
        EXPECT_EQ(out, path.str()) << in;
    }
    CChemin absolute("Disk:a");
    EXPECT_THROW(absolute.RelatifMacVersWin(), std::runtime_error);
    EXPECT_EQ("Disk:a", absolute.str());
}

// Known codes give "CChemin::" followed by the function name; kUnknownFonction and any value
// outside the enumeration, such as 42, give an empty string.
TEST(CCheminNames, NamesFunctionsForErrorMessages) {
    EXPECT_EQ("CChemin::CreerFichier", CChemin::DonneMessageErreurFonction(CChemin::kCreerFichier));
    EXPECT_EQ("CChemin::DetruitContenuRepertoire",
              CChemin::DonneMessageErreurFonction(CChemin::kDetruitContenuRepertoire));
    EXPECT_EQ("", CChemin::DonneMessageErreurFonction(CChemin::kUnknownFonction));
    EXPECT_EQ("", CChemin::DonneMessageErreurFonction(
                      static_cast<CChemin::FonctionErrorMessageType>(42)));
}

// Each failing call fills the text as "ERRNO [n] :" followed by the system description of errno. A
// failed copy leaves no target behind, emptying a missing folder returns -1, and creating the
// temporary folder, which already exists, fails with errno 17.
TEST(CCheminFiles, FillsErrnoTextOnFailure) {
    TempDir dir;
    const CChemin missing(dir.file("missing"));
    std::string error;
    EXPECT_NE(0, missing.DetruitFichier(&error));
    EXPECT_EQ("ERRNO [2] :No such file or directory", error);
    error.clear();
    EXPECT_EQ(nullptr, missing.OpenFile("rb", &error));
    EXPECT_EQ("ERRNO [2] :No such file or directory", error);
    error.clear();
    EXPECT_FALSE(missing.CopierVers(CChemin(dir.file("copy")), &error));
    EXPECT_EQ("ERRNO [2] :No such file or directory", error);
    EXPECT_FALSE(testsupport::exists(dir.file("copy")));
    EXPECT_EQ(-1, missing.DetruitContenuRepertoire(&error));
    EXPECT_NE(0, CChemin(dir.path()).CreerRepertoire(&error));
    EXPECT_EQ("ERRNO [17] :File exists", error);
    EXPECT_NE(0, missing.DetruitFichier(nullptr));  // a null error pointer is allowed
}

// The mode of a new folder is cut by the umask, so with 022 it ends up 0755; the old umask is
// restored at once so later tests keep theirs. FichierExiste is true for a folder as well.
TEST(CCheminFiles, CreatesFoldersWithinTheUmask) {
    TempDir dir;
    const mode_t old = umask(022);
    const CChemin folder(dir.file("made"));
    EXPECT_EQ(0, folder.CreerRepertoire());
    umask(old);
    EXPECT_EQ(0755u, ModeOf(folder.str()));
    EXPECT_TRUE(folder.RepertoireExiste());
    EXPECT_TRUE(folder.FichierExiste());
    EXPECT_EQ(0, folder.DetruitRepertoire());
    EXPECT_FALSE(folder.RepertoireExiste());
}

// A regular file or a missing entry is a plain false with no message; only an unexpected stat
// error, here ENOTDIR from looking below a regular file, is reported, once, as kError with the
// path and errno.
TEST(CCheminFiles, ReportsUnexpectedStatErrorsOfFolderTest) {
    TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    EXPECT_FALSE(CChemin(dir.file("file")).RepertoireExiste());
    EXPECT_FALSE(CChemin(dir.file("missing")).RepertoireExiste());
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_FALSE(CChemin(dir.file("file/below")).RepertoireExiste());
    ASSERT_EQ(1u, reporter.messages.size());
    EXPECT_EQ(Korvel::XIReporter::kError, reporter.messages[0].first);
    EXPECT_EQ(
        "CChemin::RepertoireExiste stat(" + dir.file("file/below") + ") returned  errno = 20\n",
        reporter.messages[0].second);
}

// The times of "old" are set to 1000 seconds so it is surely older. Comparing a file with itself
// is true, so equal times count as more recent. RenameFile takes a new name in the same folder and
// leaves the CChemin's text unchanged, so a second rename finds no source.
TEST(CCheminFiles, RenamesWithinTheFolderAndComparesAges) {
    TempDir dir;
    testsupport::writeFile(dir.file("old"), "x");
    testsupport::writeFile(dir.file("new"), "y");
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, dir.file("old").c_str(), times, 0));
    EXPECT_TRUE(CChemin(dir.file("new")).PlusRecent(CChemin(dir.file("old"))));
    EXPECT_FALSE(CChemin(dir.file("old")).PlusRecent(CChemin(dir.file("new"))));
    EXPECT_TRUE(CChemin(dir.file("old")).PlusRecent(CChemin(dir.file("old"))));

    CChemin path(dir.file("old"));
    EXPECT_TRUE(path.RenameFile("renamed"));
    EXPECT_EQ(dir.file("old"), path.str());
    EXPECT_EQ("x", testsupport::readFile(dir.file("renamed")));
    EXPECT_FALSE(path.RenameFile("again"));
}

// A 200000-byte source, overwritten onto an existing target, must arrive with its data, mode 0640,
// modification time to the nanosecond and extended attribute, and without leaving a temporary
// file.
TEST(CCheminCopy, KeepsDataPermissionsTimesAndExtendedAttributes) {
    TempDir dir;
    const std::string source = dir.file("source.bin");
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    testsupport::writeFile(source, data);
    ASSERT_EQ(0, chmod(source.c_str(), 0640));
    const timespec times[2] = {{123456, 0}, {654321, 500}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, source.c_str(), times, 0));
    // setxattr fails on file systems without user attributes; the attribute is checked later only
    // when it was set here.
    const bool withXattr = setxattr(source.c_str(), "user.korvel", "tag", 3, 0) == 0;

    std::string error;
    testsupport::writeFile(dir.file("target.bin"), "previous");
    ASSERT_TRUE(CChemin(source).CopierVers(CChemin(dir.file("target.bin")), &error)) << error;
    EXPECT_EQ(data, testsupport::readFile(dir.file("target.bin")));
    EXPECT_EQ(0640u, ModeOf(dir.file("target.bin")));
    struct stat st;
    ASSERT_EQ(0, stat(dir.file("target.bin").c_str(), &st));
    // For utimensat times[1] is the modification time, so 654321 seconds and 500 nanoseconds are
    // expected.
    EXPECT_EQ(654321, st.st_mtim.tv_sec);
    EXPECT_EQ(500, st.st_mtim.tv_nsec);
    if (withXattr) {
        char value[16] = {};
        EXPECT_EQ(3, getxattr(dir.file("target.bin").c_str(), "user.korvel", value, sizeof value));
        EXPECT_STREQ("tag", value);
    }
    // Nothing but the source and the target is left in the folder.
    EXPECT_EQ((std::vector<std::string>{"source.bin", "target.bin"}), Names(dir.path()));
}

TEST(CCheminCopy, LeavesNoPartialTargetOnFailure) {
    TempDir dir;
    ASSERT_EQ(0, mkdir(dir.file("folder").c_str(), 0755));
    std::string error;
    // A folder is no file to copy; a missing target folder cannot receive one.
    EXPECT_FALSE(CChemin(dir.file("folder")).CopierVers(CChemin(dir.file("copy")), &error));
    EXPECT_EQ("ERRNO [21] :Is a directory", error);
    testsupport::writeFile(dir.file("f"), "data");
    EXPECT_FALSE(CChemin(dir.file("f")).CopierVers(CChemin(dir.file("none/copy")), &error));
    EXPECT_EQ("ERRNO [2] :No such file or directory", error);
    // A folder in the target's place stays as it is, and no temporary file is left.
    EXPECT_FALSE(CChemin(dir.file("f")).CopierVers(CChemin(dir.file("folder")), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ((std::vector<std::string>{"f", "folder"}), Names(dir.path()));
    EXPECT_TRUE(Names(dir.file("folder")).empty());
}

// The folder holds a subfolder, a hidden folder with a hidden file, a plain file, a link to a file
// outside, a link to a folder outside placed inside sub, and a dangling link. The links themselves
// are removed; following the folder link would have deleted outside/keep.txt.
TEST(CCheminFolders, EmptyingRemovesLinksButNeverFollowsThem) {
    TempDir dir;
    const std::string outside = dir.file("outside");
    ASSERT_EQ(0, mkdir(outside.c_str(), 0755));
    testsupport::writeFile(outside + "/keep.txt", "keep");
    const std::string folder = dir.file("folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder + "/.hidden").c_str(), 0755));
    testsupport::writeFile(folder + "/sub/a", "a");
    testsupport::writeFile(folder + "/.hidden/.b", "b");
    testsupport::writeFile(folder + "/c", "c");
    ASSERT_EQ(0, symlink((outside + "/keep.txt").c_str(), (folder + "/file-link").c_str()));
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "/sub/folder-link").c_str()));
    ASSERT_EQ(0, symlink("dangling", (folder + "/dangling").c_str()));

    EXPECT_EQ(0, CChemin(folder).DetruitContenuRepertoire());
    EXPECT_TRUE(Names(folder).empty());
    EXPECT_EQ("keep", testsupport::readFile(outside + "/keep.txt"));
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, Names(outside));
}

TEST(CCheminFolders, EmptiesTreesWhosePathsExceedTheEntryBuffer) {
    TempDir dir;
    const std::string folder = dir.file("deep");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    // 15 levels of 100-byte names: entry paths well past 1023 bytes.
    std::string path = folder;
    for (int level = 0; level < 15; ++level) {
        // Each level adds '/' plus a 100-byte name, so after 15 levels the path is 1515 bytes
        // longer than the folder.
        path += "/" + std::string(99, 'd') + std::to_string(level % 10);
        ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << level;
    }
    testsupport::writeFile(path + "/bottom", "x");
    ASSERT_GT(path.size(), 1500u);
    EXPECT_EQ(0, CChemin(folder).DetruitContenuRepertoire());
    EXPECT_TRUE(Names(folder).empty());
}

// The target's existing sub is filled rather than refused. a.txt keeps mode 0600, the hidden file
// in sub is copied, and the link is copied as a link whose text still names the outside file. A
// missing source gives -1.
TEST(CCheminFolders, CopiesContentRecursivelyWithLinksAsLinks) {
    TempDir dir;
    const std::string source = dir.file("source");
    const std::string target = dir.file("target");
    ASSERT_EQ(0, mkdir(source.c_str(), 0755));
    ASSERT_EQ(0, mkdir((source + "/sub").c_str(), 0755));
    ASSERT_EQ(0, mkdir(target.c_str(), 0755));
    ASSERT_EQ(0, mkdir((target + "/sub").c_str(), 0755));  // an existing folder is filled too
    testsupport::writeFile(source + "/a.txt", "A");
    testsupport::writeFile(source + "/sub/.b", "B");
    ASSERT_EQ(0, chmod((source + "/a.txt").c_str(), 0600));
    const std::string outside = dir.file("outside.txt");
    testsupport::writeFile(outside, "outside");
    ASSERT_EQ(0, symlink(outside.c_str(), (source + "/link").c_str()));

    std::string error;
    EXPECT_EQ(0, CChemin(source).CopierContenuRepertoire(CChemin(target), &error)) << error;
    EXPECT_EQ("A", testsupport::readFile(target + "/a.txt"));
    EXPECT_EQ(0600u, ModeOf(target + "/a.txt"));
    EXPECT_EQ("B", testsupport::readFile(target + "/sub/.b"));
    // readlink does not terminate its output; the zeroed buffer and the size minus one keep a
    // terminating zero.
    char linkTarget[512] = {};
    ASSERT_GT(readlink((target + "/link").c_str(), linkTarget, sizeof linkTarget - 1), 0);
    EXPECT_EQ(outside, linkTarget);
    EXPECT_EQ(-1, CChemin(dir.file("missing")).CopierContenuRepertoire(CChemin(target), &error));
}

// target/sub is a link to a folder outside. The copy returns 0 but leaves ENOTDIR in the error
// text, and nothing is written into the outside folder, so the link is not followed.
TEST(CCheminFolders, CopyDoesNotWriteThroughALinkInTheTarget) {
    TempDir dir;
    const std::string source = dir.file("source");
    const std::string target = dir.file("target");
    const std::string outside = dir.file("outside");
    for (const std::string& f : {source, source + "/sub", target, outside})
        ASSERT_EQ(0, mkdir(f.c_str(), 0755));
    testsupport::writeFile(source + "/sub/x", "new");
    ASSERT_EQ(0, symlink(outside.c_str(), (target + "/sub").c_str()));
    std::string error;
    EXPECT_EQ(0, CChemin(source).CopierContenuRepertoire(CChemin(target), &error));
    EXPECT_EQ("ERRNO [20] :Not a directory", error);
    EXPECT_TRUE(Names(outside).empty());
}

// abs is an absolute link to real, rel a relative one, and alias a relative link to file.txt in
// the same folder.
TEST(CCheminLinks, ResolvesLinksAlongThePath) {
    TempDir dir;
    const std::string real = dir.file("real");
    ASSERT_EQ(0, mkdir(real.c_str(), 0755));
    testsupport::writeFile(real + "/file.txt", "x");
    ASSERT_EQ(0, symlink(real.c_str(), dir.file("abs").c_str()));
    ASSERT_EQ(0, symlink("real", dir.file("rel").c_str()));
    ASSERT_EQ(0, symlink("file.txt", (real + "/alias").c_str()));

    std::string result;
    // A link in a parent folder: the rest of the path is kept after the target.
    ASSERT_TRUE(CChemin::ResolveSymbolicLink(dir.file("abs") + "/file.txt", &result));
    EXPECT_EQ(real + "/file.txt", result);
    // Relative targets are joined with the link's folder, so the result names the file.
    ASSERT_TRUE(CChemin::ResolveSymbolicLink(dir.file("rel") + "/file.txt", &result));
    EXPECT_EQ(dir.path() + "/real/file.txt", result);
    EXPECT_EQ("x", testsupport::readFile(result));
    // A link as the last name is resolved relative to its own folder.
    ASSERT_TRUE(CChemin::ResolveSymbolicLink(real + "/alias", &result));
    EXPECT_EQ(real + "/file.txt", result);

    // Both rel in a parent and alias at the end are resolved; the member form rewrites the path
    // itself and returns true.
    CChemin path(dir.file("rel") + "/alias");
    EXPECT_TRUE(path.ResolveSymbolicLink());
    EXPECT_EQ(dir.path() + "/real/file.txt", path.str());

    // Nothing to resolve: false and the path stays.
    CChemin plain(real + "/file.txt");
    EXPECT_FALSE(plain.ResolveSymbolicLink());
    EXPECT_EQ(real + "/file.txt", plain.str());
}

// A 700-byte target comes back whole. The huge path is 20000 pieces of "/c", 40000 bytes, and the
// call returns false for it.
TEST(CCheminLinks, ReadsLongTargetsWholeAndCopesWithHugePaths) {
    TempDir dir;
    const std::string target = "/" + std::string(700, 't');
    ASSERT_EQ(0, symlink(target.c_str(), dir.file("long").c_str()));
    std::string result;
    ASSERT_TRUE(CChemin::ResolveSymbolicLink(dir.file("long"), &result));
    EXPECT_EQ(target, result);

    std::string huge;
    for (int i = 0; i < 20000; ++i)
        huge += "/c";
    EXPECT_FALSE(CChemin::ResolveSymbolicLink(huge, &result));
}

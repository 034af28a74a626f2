#include "foundation/qrx_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/qrx_array.h"

using QRX::qrx_array;
using QRX::qrx_path;
using testsupport::TempDir;

TEST(QrxPath, ReadsOnlyFileAddresses) {
    EXPECT_EQ("/a b/c%.tga", qrx_path(qrx_path::url, "file:///a%20b/c%25.tga").get());
    EXPECT_EQ("", qrx_path(qrx_path::url, "file://host/x").get());
    EXPECT_EQ("", qrx_path(qrx_path::url, "/plain/path").get());
    EXPECT_EQ("", qrx_path(qrx_path::url, nullptr).get());
    EXPECT_EQ("/x%4", qrx_path(qrx_path::url, "file:///x%4").get());
}

TEST(QrxPath, SplitsNamesAndExtensions) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* folder;
    };
    const Case cases[] = {
        {"/a/b/pic.tga", "pic", ".tga", "/a/b/"},
        {"/a/b/archive.tar.gz", "archive.tar", ".gz", "/a/b/"},
        {"/a.d/noext", "noext", "", "/a.d/"},
        {"/a/.hidden", "", ".hidden", "/a/"},
        {"plain.hdr", "plain", ".hdr", ""},
        {"/a/folder/", "", "", "/a/folder/"},
    };
    for (const Case& c : cases) {
        const qrx_path path(c.path);
        EXPECT_EQ(c.name, path.get_name()) << c.path;
        EXPECT_EQ(c.extension, path.get_extension()) << c.path;
        EXPECT_EQ(c.folder, path.get_path()) << c.path;
    }
    EXPECT_TRUE(qrx_path("/x/y.TGA").use_extension(".tga"));
    EXPECT_FALSE(qrx_path("/x/y.tga").use_extension(".tg"));
    EXPECT_TRUE(qrx_path("/x/y").use_extension(""));

    qrx_path changed("/a/b.tga");
    changed.set_extension(".psd");
    EXPECT_EQ("/a/b.psd", changed.get());
    // A "." in a folder name is no extension of the file.
    qrx_path dotted("/a.b/c");
    dotted.set_extension(".psd");
    EXPECT_EQ("/a.b/c.psd", dotted.get());
}

TEST(QrxPath, OpensInThreeModesAndReportsFailure) {
    TempDir dir;
    const qrx_path file(dir.file("f.bin"));
    FILE* out = file.open(qrx_path::write);
    ASSERT_NE(nullptr, out);
    fputs("hello", out);
    fclose(out);
    FILE* both = file.open(static_cast<qrx_path::mode>(7));
    ASSERT_NE(nullptr, both);
    fputs("J", both);
    fclose(both);
    FILE* in = file.open(qrx_path::read);
    ASSERT_NE(nullptr, in);
    char text[16] = {};
    EXPECT_EQ(5u, fread(text, 1, sizeof text, in));
    fclose(in);
    EXPECT_STREQ("Jello", text);

    const qrx_path missing(dir.file("missing"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, missing.open(qrx_path::read));
    EXPECT_EQ("qrx_path::open fopen(" + dir.file("missing") + ", rb) returned NULL\n",
              testing::internal::GetCapturedStderr());
}

TEST(QrxPath, ManagesFilesAndFolders) {
    TempDir dir;
    const qrx_path folder(dir.file("made"));
    EXPECT_TRUE(folder.folder());
    EXPECT_TRUE(qrx_path::is_folder(folder.get()));
    struct stat st;
    ASSERT_EQ(0, stat(folder.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    const qrx_path file(dir.file("made/a.txt"));
    testsupport::writeFile(file.get(), "data");
    ASSERT_EQ(0, chmod(file.c_str(), 0604));
    const bool withXattr = setxattr(file.c_str(), "user.qrx", "1", 1, 0) == 0;
    EXPECT_TRUE(file.copy(dir.file("copy.txt")));
    EXPECT_EQ("data", testsupport::readFile(dir.file("copy.txt")));
    ASSERT_EQ(0, stat(dir.file("copy.txt").c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 0777);
    if (withXattr) {
        char value[4] = {};
        EXPECT_EQ(1, getxattr(dir.file("copy.txt").c_str(), "user.qrx", value, sizeof value));
    }
    EXPECT_FALSE(qrx_path(dir.file("missing")).copy(dir.file("never")));
    EXPECT_FALSE(testsupport::exists(dir.file("never")));

    EXPECT_TRUE(file.rename(dir.file("made/b.txt")));
    EXPECT_FALSE(file.exist());
    EXPECT_FALSE(folder.remove_folder());  // not empty
    EXPECT_TRUE(qrx_path(dir.file("made/b.txt")).remove());
    EXPECT_TRUE(folder.remove_folder());
    EXPECT_FALSE(qrx_path::is_folder(folder.get()));
}

TEST(QrxPath, ParsesFoldersRecursivelyInListingOrder) {
    TempDir dir;
    const std::string root = dir.path();
    for (const char* folder : {"/sub", "/sub/inner.d"})
        ASSERT_EQ(0, mkdir((root + folder).c_str(), 0755));
    for (const char* file : {"/a.tga", "/sub/b.tar.gz", "/sub/inner.d/.c"})
        testsupport::writeFile(root + file, "x");
    ASSERT_EQ(0, symlink((root + "/sub").c_str(), (root + "/link").c_str()));

    const qrx_path::filelist flat = qrx_path::parse(root, false);
    EXPECT_EQ(3u, flat.size());  // a.tga, sub, link (a link is listed but not entered)

    const qrx_path::filelist all = qrx_path::parse(root + "/", true);
    ASSERT_EQ(6u, all.size());
    // Every folder's entries come right after the folder's own entry.
    for (unsigned i = 0; i < all.size(); ++i) {
        const qrx_path::filedescriptor& e = all[i];
        if (!e.is_folder) continue;
        const std::string inside = e.folder + e.name + e.extension + "/";
        ASSERT_LT(i + 1, all.size());
        EXPECT_EQ(inside, all[i + 1].folder);
    }
    auto has = [&](const qrx_path::filedescriptor& wanted) {
        return std::find(all.begin(), all.end(), wanted) != all.end();
    };
    EXPECT_TRUE(has({"a", ".tga", root + "/", false}));
    EXPECT_TRUE(has({"sub", "", root + "/", true}));
    EXPECT_TRUE(has({"link", "", root + "/", false}));
    EXPECT_TRUE(has({"b.tar", ".gz", root + "/sub/", false}));
    EXPECT_TRUE(has({"inner", ".d", root + "/sub/", true}));
    EXPECT_TRUE(has({"", ".c", root + "/sub/inner.d/", false}));

    EXPECT_EQ(0u, qrx_path::parse(root + "/missing", true).size());
}

TEST(QrxPath, MakesTemporaryNamesAndCopiesTexts) {
    const std::string name = QRX::qrx_tmpfile::tmpname("/tmp/x");
    EXPECT_TRUE(std::regex_match(name, std::regex("/tmp/x_QRX_[0-9a-f]+\\.tmp"))) << name;
    EXPECT_NE(name, QRX::qrx_tmpfile::tmpname("/tmp/x"));
    EXPECT_EQ("abc", QRX::utext("abc"));
    EXPECT_EQ("", QRX::utext(static_cast<const char*>(nullptr)));
    EXPECT_EQ(std::string("/"), QRX::useparator);

    testsupport::CaptureStdout capture;
    QRX::print("%s-%d\n", "n", 42);
    EXPECT_EQ("n-42\n", capture.text());
}

namespace {
unsigned AddThree(unsigned capacity) {
    return capacity + 3;
}
unsigned Stuck(unsigned capacity) {
    return capacity;
}
}  // namespace

TEST(QrxArray, GrowsByTheSizeFunction) {
    qrx_array<int, unsigned> doubling;
    std::vector<unsigned> capacities;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(doubling.push_back(i));
        capacities.push_back(doubling.capacity());
    }
    EXPECT_EQ((std::vector<unsigned>{1, 2, 4, 4, 8, 8, 8, 8, 16}), capacities);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, doubling[i]);

    qrx_array<int, unsigned> custom;
    custom.set_size_function(&AddThree);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(custom.push_back(i));
    EXPECT_EQ(6u, custom.capacity());

    // A size function that does not grow makes appending fail, the array unchanged.
    qrx_array<int, unsigned> stuck;
    stuck.set_size_function(&Stuck);
    EXPECT_FALSE(stuck.push_back(1));
    EXPECT_EQ(0u, stuck.size());
}

TEST(QrxArray, ReserveRulesCopiesAndEquality) {
    qrx_array<int, unsigned> a;
    EXPECT_TRUE(a.reserve(4));
    EXPECT_FALSE(a.reserve(4));  // equal to the present capacity
    for (int i = 0; i < 3; ++i)
        a.push_back(i);
    EXPECT_FALSE(a.reserve(2));  // below the element count
    EXPECT_EQ(4u, a.capacity());
    EXPECT_TRUE(a.reserve(3));  // shrinking to the count is allowed
    EXPECT_EQ(3u, a.size());

    qrx_array<int, unsigned> b(a);
    EXPECT_TRUE(a == b);
    b[1] = 9;
    EXPECT_TRUE(a != b);
    EXPECT_EQ(1, a[1]);
    b = a;
    EXPECT_TRUE(a == b);
    b.push_back(3);
    EXPECT_FALSE(a == b);
    qrx_array<int, unsigned> moved(std::move(b));
    EXPECT_EQ(4u, moved.size());
    moved.clear();
    EXPECT_TRUE((moved == qrx_array<int, unsigned>()));
}

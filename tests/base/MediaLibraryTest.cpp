// The media library opened on demand by the application object and released
// at shutdown.
#include "AppFixture.h"
#include "base/MCApplication4.h"
#include "base/XCPreferences4.h"
#include "db/XIMediasDatabase.h"

namespace {

class MediaLibraryTest : public ApplicationTest {
protected:
    std::string log() const { return readFile(logPath()); }
};

}  // namespace

TEST_F(MediaLibraryTest, EmptyMediaFolderIsReportedAndOpensNothing) {
    MCApplication4 app;
    ASSERT_TRUE(app.AppInitialisation());
    app.SetPreferenceData(pref_MediaFolderPath, std::string());
    EXPECT_FALSE(app.InitMediaDataBase());
    EXPECT_FALSE(app.ReInitMediaDataBase());  // without a library: as InitMediaDataBase
    EXPECT_EQ(app.GetMediasDBV5(), nullptr);
    app.AppTermination();
    const std::string text = log();
    const std::string line =
        "Message : XCBaseApplication4::InitMediaDataBase : Media Folder is empty.\n";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos);
}

TEST_F(MediaLibraryTest, OpensTheLibraryInTheMediaFolderAndReleasesItAtShutdown) {
    const std::string media = dir.file("Medias");
    mkdir(media.c_str(), 0755);
    {
        MCApplication4 app;
        ASSERT_TRUE(app.AppInitialisation());
        app.SetPreferenceData(pref_MediaFolderPath, media);
        EXPECT_EQ(app.GetMediasDBV5(), nullptr);  // not opened during start-up
        ASSERT_TRUE(app.ReInitMediaDataBase());
        ASSERT_NE(app.GetMediasDBV5(), nullptr);
        EXPECT_EQ(app.GetMediasDBV5()->GetDatabasePath(), media + "/VxlMediaDB.db");
        EXPECT_TRUE(testsupport::exists(media + "/VxlMediaDB.db"));
        EXPECT_TRUE(app.ReInitMediaDataBase());  // close, then open the same file again
        app.AppTermination();
        EXPECT_EQ(app.GetMediasDBV5(), nullptr);
    }
    // A later object opens a fresh singleton.
    MCApplication4 again;
    again.SetPreferenceData(pref_MediaFolderPath, media);
    EXPECT_TRUE(again.InitMediaDataBase());
    again.AppTermination();
}

TEST_F(MediaLibraryTest, FailedOpenIsReportedAndKeepsTheObject) {
    MCApplication4 app;
    ASSERT_TRUE(app.AppInitialisation());
    app.SetPreferenceData(pref_MediaFolderPath, dir.file("missing"));
    EXPECT_FALSE(app.InitMediaDataBase());
    EXPECT_NE(app.GetMediasDBV5(), nullptr);
    app.AppTermination();
    EXPECT_NE(log().find("Message : XCBaseApplication4::InitMediaDataBase : Error in OpenDB call "
                         "for " +
                         dir.file("missing") + "/VxlMediaDB.db.\n"),
              std::string::npos);
}

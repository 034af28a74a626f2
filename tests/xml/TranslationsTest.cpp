// Translation tables: loading with the English fallback, the rules of
// lookup and their failures, and the translation files the utility ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "XMLTestSupport.h"
#include "foundation/XCReporter.h"
#include "xml/XCTranslationsMgr.h"

using Korvel::XCTranslationsMgr;
using Korvel::XIReporter;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

constexpr Korvel::eISO639 kFrench = Korvel::MakeISO639('f', 'r');

std::string Entry(const std::string& id, const std::string& text) {
    return "<LocalizableString><ID>" + id + "</ID><text>" + text + "</text></LocalizableString>";
}

std::string File(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<KorvelLocalizableStrings>\n" + entries +
           "\n</KorvelLocalizableStrings>\n";
}

// Every test starts and ends without a table, and records what is reported.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override { XCTranslationsMgr::Terminate(); }
    void TearDown() override { XCTranslationsMgr::Terminate(); }

    std::string Failure(const std::string& text) {
        return "XCTranslationsMgr::Create - Exception in new XCTranslationsMgr (" + text + ")";
    }

    TempDir dir;
    xmltest::RecordingReporter reporter;
    Korvel::XStPushReporter scope{&reporter, false};
};

}  // namespace

TEST_F(TranslationsTest, AnswersTheKeyWithoutATable) {
    EXPECT_EQ(XCTranslationsMgr::GetText("str_Ok"), "str_Ok");
}

TEST_F(TranslationsTest, PrefersTheLanguageAndFallsBackToEnglish) {
    writeFile(dir.file("Translations_fr.xml"),
              File(Entry("both", "Les deux") + Entry("empty", "") +
                   "<LocalizableString><ID>notext</ID></LocalizableString>" +
                   Entry("twice", "premier") + Entry("twice", "second") +
                   Entry("entity", "a &amp; b &#233;") + "<LocalizableString><text>x</text>" +
                   "</LocalizableString>" + Entry("bad\xFF\xFEkey", "repaired")));
    writeFile(dir.file("Translations_en.xml"),
              File(Entry("both", "Both") + Entry("english", "English only") +
                   Entry("empty", "Empty in French") + Entry("twice", "english")));
    ASSERT_TRUE(XCTranslationsMgr::Create(dir.file("Translations_fr.xml"), kFrench, true));

    EXPECT_EQ(XCTranslationsMgr::GetText("both"), "Les deux");
    EXPECT_EQ(XCTranslationsMgr::GetText("english"), "English only");
    EXPECT_EQ(XCTranslationsMgr::GetText("empty"), "empty");  // the French entry holds the key
    EXPECT_EQ(XCTranslationsMgr::GetText("notext"), "notext");
    EXPECT_EQ(XCTranslationsMgr::GetText("twice"), "premier");
    EXPECT_EQ(XCTranslationsMgr::GetText("entity"), "a & b \xC3\xA9");
    EXPECT_EQ(XCTranslationsMgr::GetText("bad_key"), "repaired");
    EXPECT_EQ(XCTranslationsMgr::GetText("unknown"), "unknown");
    EXPECT_TRUE(reporter.messages.empty());

    XCTranslationsMgr::Terminate();
    EXPECT_EQ(XCTranslationsMgr::GetText("both"), "both");
}

TEST_F(TranslationsTest, KeepsTheFirstTableOnASecondCreate) {
    writeFile(dir.file("a_en.xml"), File(Entry("k", "first")));
    writeFile(dir.file("b_en.xml"), File(Entry("k", "second")));
    ASSERT_TRUE(XCTranslationsMgr::Create(dir.file("a_en.xml"), Korvel::eISO639_English, true));
    EXPECT_TRUE(XCTranslationsMgr::Create(dir.file("b_en.xml"), Korvel::eISO639_English, true));
    EXPECT_EQ(XCTranslationsMgr::GetText("k"), "first");
}

TEST_F(TranslationsTest, LoadsOnlyTheEnglishFileForEnglish) {
    // The path's own file is broken; for English only the derived path is read.
    writeFile(dir.file("strings_xx.xml"), "not XML");
    writeFile(dir.file("strings_en.xml"), File(Entry("k", "english")));
    ASSERT_TRUE(
        XCTranslationsMgr::Create(dir.file("strings_xx.xml"), Korvel::eISO639_English, true));
    EXPECT_EQ(XCTranslationsMgr::GetText("k"), "english");
}

TEST_F(TranslationsTest, LoadsOnlyThePathWithoutFallback) {
    writeFile(dir.file("t.xml"), File(Entry("k", "v")));
    XCTranslationsMgr manager(dir.file("t.xml"), kFrench, false);
    EXPECT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.FindTranslation("k"), "v");
    manager.Load(dir.file("t.xml").c_str());
    EXPECT_EQ(manager.GetCount(), 1u);
    manager.Clear();
    EXPECT_EQ(manager.FindTranslation("k"), "k");
}

TEST_F(TranslationsTest, FailsWholeAndReportsWhy) {
    writeFile(dir.file("good_en.xml"), File(Entry("k", "english")));
    writeFile(dir.file("other_fr.xml"), "<Other/>");
    writeFile(dir.file("other_en.xml"), File(Entry("k", "english")));
    writeFile(dir.file("broken_fr.xml"), "<KorvelLocalizableStrings><a>");
    writeFile(dir.file("broken_en.xml"), File(Entry("k", "english")));
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        // A missing French file leaves no table, even with the English one present.
        {dir.file("good_fr.xml"), "exception"},
        {dir.file("other_fr.xml"),
         "XCTranslationsMgr::XCTranslationsMgr - No locations (pointer is NULL)"},
        {dir.file("broken_fr.xml"), "exception"},
        {dir.file("x.txt"), "XCTranslationsMgr::XCTranslationsMgr - No language in the path"},
    };
    for (const Case& c : cases) {
        reporter.messages.clear();
        EXPECT_FALSE(XCTranslationsMgr::Create(c.path, kFrench, true)) << c.path;
        EXPECT_TRUE(reporter.Has(XIReporter::kMessage, Failure(c.error))) << c.path;
        EXPECT_EQ(XCTranslationsMgr::GetText("k"), "k");
    }
    // A later Create may succeed.
    EXPECT_TRUE(XCTranslationsMgr::Create(dir.file("good_en.xml"), kFrench, false));
    EXPECT_EQ(XCTranslationsMgr::GetText("k"), "english");
}

TEST_F(TranslationsTest, ShipsEnglishAndFrenchForEveryAlertKey) {
    const std::string source = __FILE__;
    const std::string folder =
        source.substr(0, source.rfind("/tests/")) + "/app/bundle/Resources/ToolTips";
    const std::vector<std::string> keys = {
        "str_Ok",
        "str_Yes",
        "str_No",
        "str_Cancel",
        "str_Quit",
        "str_Label_ReplaceAllInstance",
        "str_Label_ReplacePickedInstance",
        "str_SaveRender_Alert_Msg",
        "str_SaveRender_Alert_Title",
        "str_AlertCannotCreateObjectFromGeometry",
    };
    XCTranslationsMgr english(folder + "/Translations_en.xml", Korvel::eISO639_English, false);
    XCTranslationsMgr french(folder + "/Translations_fr.xml", kFrench, false);
    EXPECT_EQ(english.GetCount(), keys.size());
    EXPECT_EQ(french.GetCount(), keys.size());
    for (const std::string& key : keys) {
        EXPECT_NE(english.FindTranslation(key), key);
        EXPECT_NE(french.FindTranslation(key), key);
    }
    EXPECT_EQ(french.FindTranslation("str_Yes"), "Oui");
    EXPECT_EQ(french.FindTranslation("str_Label_ReplacePickedInstance"),
              "Remplacer l'instance choisie");
    EXPECT_EQ(english.FindTranslation("str_Cancel"), "Cancel");
}

// The application bundle: information file, resources, localised strings and
// the languages a Linux desktop sets; the per-user folders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Bundle.h"
#include "platform/UserFolders.h"

using platform::Bundle;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // Saves only the first old value of each name, so setting the same variable twice still
    // restores the value from before the test; nullopt marks a variable that was unset.
    void set(const char* name, const char* value) {
        if (!saved.count(name)) {
            const char* old = getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores every touched variable, unsetting those that were absent before.
    ~ScopedEnv() {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

void makeFolder(const std::string& path) {
    mkdir(path.c_str(), 0755);
}

// A bundle with English and French strings and a translation file per language.
struct SampleBundle {
    TempDir dir;
    // The information file mixes cases the reader must handle: a space between key and value, a
    // nested dictionary, a numeric character reference with &amp;, and a <true/> value. Local.txt
    // exists both in fr.lproj and at the top of Resources, to show which one a language picks.
    SampleBundle() {
        writeFile(dir.file("Info.plist"),
                  "<?xml version=\"1.0\"?>\n<plist><dict>\n"
                  "<key>CFBundleIdentifier</key><string>com.example.Tool</string>\n"
                  "<key>CFBundleVersion</key> <string>6.5</string>\n"
                  "<key>Nested</key><dict><key>Inner</key><string>x</string></dict>\n"
                  "<key>NSHumanReadableCopyright</key><string>&#169; A &amp; B</string>\n"
                  "<key>Flag</key><true/>\n"
                  "</dict></plist>\n");
        makeFolder(dir.file("Resources"));
        makeFolder(dir.file("Resources/en.lproj"));
        makeFolder(dir.file("Resources/fr.lproj"));
        makeFolder(dir.file("Resources/ToolTips"));
        writeFile(dir.file("Resources/en.lproj/Localizable.strings"),
                  "/* comment */\n\"ISOLanguage\" = \"en\";\n\"Hello\" = \"Hello\";\n"
                  "\"OnlyEnglish\" = \"only\";\n");
        writeFile(dir.file("Resources/fr.lproj/Localizable.strings"),
                  "\"ISOLanguage\" = \"fr\";\n// line comment\n\"Hello\" = \"Bonjour\";\n");
        writeFile(dir.file("Resources/ToolTips/Translations_en.xml"), "<x/>");
        writeFile(dir.file("Resources/fr.lproj/Local.txt"), "fr");
        writeFile(dir.file("Resources/Local.txt"), "base");
    }
};

}  // namespace

TEST(Bundle, ReadsTheInformationFile) {
    SampleBundle sample;
    Bundle bundle(sample.dir.path());
    EXPECT_TRUE(bundle.isLoaded());
    EXPECT_EQ(bundle.identifier(), "com.example.Tool");
    EXPECT_EQ(bundle.infoValue("CFBundleVersion"), "6.5");
    // &#169; becomes its two-byte UTF-8 form, and &amp; becomes a plain ampersand.
    EXPECT_EQ(bundle.infoValue("NSHumanReadableCopyright"), "\xC2\xA9 A & B");
    EXPECT_EQ(bundle.infoValue("Flag"), "true");
    EXPECT_EQ(bundle.infoValue("Inner"), "");  // nested dictionaries are not top-level values
    EXPECT_EQ(bundle.infoValue("Missing"), "");
}

TEST(Bundle, LocalisedStringsFollowTheEnvironmentLanguage) {
    SampleBundle sample;
    ScopedEnv env;
    // LANGUAGE, LC_ALL and LC_MESSAGES are cleared because they outrank LANG, so LANG alone
    // decides the language.
    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", "fr_FR.UTF-8");
    Bundle bundle(sample.dir.path());
    EXPECT_EQ(bundle.localizedString("Hello"), "Bonjour");
    // Keys missing from the French table fall back to the English one; unknown keys return
    // themselves or the given default.
    EXPECT_EQ(bundle.localizedString("OnlyEnglish"), "only");  // development region fallback
    EXPECT_EQ(bundle.localizedString("Unknown"), "Unknown");
    EXPECT_EQ(bundle.localizedString("Unknown", "default"), "default");
    EXPECT_EQ(bundle.pathForResource("Local", "txt"),
              sample.dir.file("Resources/fr.lproj/Local.txt"));

    env.set("LANG", "de_DE.UTF-8");  // no German: English
    Bundle german(sample.dir.path());
    EXPECT_EQ(german.localizedString("Hello"), "Hello");
    // With no German folder, strings come from English, and Local.txt comes from the unlocalised
    // Resources folder because en.lproj has none.
    EXPECT_EQ(german.pathForResource("Local", "txt"), sample.dir.file("Resources/Local.txt"));
    EXPECT_EQ(german.pathForResource("Translations_en", "xml", "ToolTips"),
              sample.dir.file("Resources/ToolTips/Translations_en.xml"));
    EXPECT_EQ(german.pathForResource("Translations_de", "xml", "ToolTips"), "");
}

TEST(Bundle, EnvironmentLanguagesInPriorityOrder) {
    // Each row gives LANGUAGE, LC_ALL, LC_MESSAGES and LANG with the expected list. Encoding
    // suffixes and @ modifiers are dropped, and each region code is followed by its bare language.
    // LANGUAGE's colon list comes first, LC_ALL outranks LC_MESSAGES, which outranks LANG, and a
    // value like "../../etc" is dropped.
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "fr_CA.UTF-8", {"fr_CA", "fr"}},
        {"de:it", nullptr, nullptr, "fr_FR.UTF-8", {"de", "it", "fr_FR", "fr"}},
        {"de", nullptr, nullptr, "C", {}},  // LANGUAGE is ignored under the C locale
        {nullptr, "es_ES@euro", "it_IT", "fr_FR", {"es_ES", "es"}},
        {nullptr, nullptr, "it_IT", "fr_FR", {"it_IT", "it"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
        {"../../etc", nullptr, nullptr, "en_US", {"en_US", "en"}},  // never a path
    };
    for (const auto& c : cases) {
        // A fresh ScopedEnv for each row restores the environment before the next row runs.
        ScopedEnv env;
        env.set("LANGUAGE", c.language);
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(platform::environmentLanguages(), c.expected) << (c.lang ? c.lang : "-");
    }
}

TEST(Bundle, MissingBundleHasNothing) {
    TempDir dir;
    Bundle bundle(dir.file("absent"));
    EXPECT_FALSE(bundle.isLoaded());
    EXPECT_EQ(bundle.identifier(), "");
    EXPECT_EQ(bundle.localizedString("ISOLanguage"), "ISOLanguage");
    EXPECT_EQ(bundle.pathForResource("x", "y"), "");
}

TEST(Bundle, CandidateRootsAreNextToTheExecutableThenShared) {
    // The first root is name.bundle next to the executable, then share/name beside the bin folder;
    // a bare name with no directory gives no roots.
    EXPECT_EQ(Bundle::candidateRoots("/opt/v/bin/tool"),
              (std::vector<std::string>{"/opt/v/bin/tool.bundle", "/opt/v/share/tool"}));
    EXPECT_TRUE(Bundle::candidateRoots("tool").empty());
}

TEST(StringsFile, ReadsEscapesAndSkipsWhatItCannotRead) {
    const auto table = platform::parseStringsFile(
        "\"a\" = \"1\";\n"
        "\"quote\\\"d\" = \"line\\nbreak\\t\\\\\";\n"
        "garbage here;\n"
        "\"noequals\" \"x\";\n"
        "/* unterminated comment is fine at the end */ \"b\"=\"2\"\n"
        "\"c\" = \"unterminated");
    const std::map<std::string, std::string> expected = {
        {"a", "1"}, {"quote\"d", "line\nbreak\t\\"}, {"b", "2"}};
    EXPECT_EQ(table, expected);
    EXPECT_TRUE(platform::parseStringsFile("").empty());
    // A lone quote or an unclosed comment yields an empty table rather than an error.
    EXPECT_TRUE(platform::parseStringsFile("\"").empty());
    EXPECT_TRUE(platform::parseStringsFile("/*").empty());
}

TEST(InfoPlist, ToleratesBrokenInput) {
    const char* inputs[] = {
        "",
        "<",
        "<dict><key>a",
        "<dict><key>a</key><string>unterminated",
        "</dict></dict><key>k</key>",
        "<dict><key>good</key><string>kept</string><key>a</key><string>&#;&</string></dict>"};
    for (const char* input : inputs)
        EXPECT_NO_THROW(platform::parseInfoPlist(input)) << input;
    // What was read before the damage is kept; the damaged value is not.
    const auto values = platform::parseInfoPlist(inputs[5]);
    EXPECT_EQ(values.count("a"), 0u);
    EXPECT_EQ(values.at("good"), "kept");
}

TEST(UserFolders, LibraryFolderFollowsXdgRules) {
    // An absolute XDG_DATA_HOME is used as is. A relative one is ignored in favour of
    // HOME/.local/share, a trailing slash on HOME is not doubled, and with neither set no folder
    // is returned.
    const struct {
        const char *dataHome, *home;
        std::vector<std::string> expected;
    } cases[] = {
        {"/data", "/home/u", {"/data"}},
        {"relative", "/home/u", {"/home/u/.local/share"}},
        {nullptr, "/home/u/", {"/home/u/.local/share"}},
        {nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("XDG_DATA_HOME", c.dataHome);
        env.set("HOME", c.home);
        EXPECT_EQ(platform::userLibraryFolders(), c.expected);
    }
}

TEST(UserFolders, CreatesMissingParentsAndRefusesAFile) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(platform::createDirectoryWithIntermediates(dir.file("a/b/c"), &error)) << error;
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(platform::createDirectoryWithIntermediates(dir.file("a/b/c"), &error));
    writeFile(dir.file("file"), "x");
    // A path under a regular file fails and fills in the error text.
    EXPECT_FALSE(platform::createDirectoryWithIntermediates(dir.file("file/sub"), &error));
    EXPECT_FALSE(error.empty());
}

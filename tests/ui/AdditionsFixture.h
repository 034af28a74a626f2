// A test of the interface additions: a user-defaults store of its own, a
// translation table read from a file, the application's replacements
// installed, and the toolkit on Qt's offscreen platform. Everything is put
// back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "UiToolkit.h"
#include "platform/UserDefaults.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Replacements.h"
#include "ui/additions/MCInterfaceAdditions.h"
#include "xml/XCTranslationsMgr.h"

class AdditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureOffscreenToolkit();
        if (const char* old = getenv("XDG_CONFIG_HOME")) mSavedConfig = old;
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        platform::UserDefaults::resetStandard();
        Korvel::XCTranslationsMgr::Terminate();
        MCInstallInterfaceAdditions();
    }
    void TearDown() override {
        platform::setToolTipReplacement({});
        platform::setMouseDownReplacement({});
        platform::setWindowsRestorable(true);
        Korvel::XCTranslationsMgr::Terminate();
        if (mSavedConfig)
            setenv("XDG_CONFIG_HOME", mSavedConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        platform::UserDefaults::resetStandard();
    }

    // Loads a translation table of `key` = `text` pairs, e.g. {{"k", "v"}}.
    void loadTranslations(std::initializer_list<std::pair<std::string, std::string>> entries) {
        std::string xml = "<?xml version=\"1.0\"?>\n<KorvelLocalizableStrings>\n";
        for (const auto& [key, text] : entries)
            xml += "<LocalizableString><ID>" + key + "</ID><text>" + text +
                   "</text></LocalizableString>\n";
        xml += "</KorvelLocalizableStrings>\n";
        const std::string path = dir.file("Strings_en.xml");
        testsupport::writeFile(path, xml);
        ASSERT_TRUE(Korvel::XCTranslationsMgr::Create(path, Korvel::eISO639_English, false));
    }

    void setDefaultBool(const char* key, bool value) {
        platform::UserDefaults::standard().setData(key, std::string(1, value ? '\x01' : '\x00'));
    }

    testsupport::TempDir dir;

private:
    std::optional<std::string> mSavedConfig;
};

// A fresh world for the application object's tests: bundle, user data and
// config folders and the temporary-folder root, all inside one temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "foundation/XCTmpFolder.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveEnv("XDG_DATA_HOME");
        saveEnv("XDG_CONFIG_HOME");
        saveEnv("LANGUAGE");
        saveEnv("LC_ALL");
        saveEnv("LC_MESSAGES");
        saveEnv("LANG");
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "C", 1);
        previousRoot = XCTmpFolder::GetRootFolder();
        XCTmpFolder::SetRootFolder(dir.file("tmp").c_str());
        mkdir(dir.file("tmp").c_str(), 0700);
        XCTmpFolder::ForgetFolderPath();
        makeBundle("com.example.Sample", "6.5", "\"ISOLanguage\" = \"en\";\n");
        platform::UserDefaults::resetStandard();
    }

    void TearDown() override {
        platform::Bundle::setMain(nullptr);
        platform::UserDefaults::resetStandard();
        XCTmpFolder::SetRootFolder(previousRoot.c_str());
        XCTmpFolder::ForgetFolderPath();
        for (auto& [name, value] : savedEnv) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void saveEnv(const char* name) {
        const char* v = getenv(name);
        savedEnv[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }

    // Writes a bundle; an empty `strings` leaves out the English strings file.
    void makeBundle(const std::string& identifier, const std::string& version,
                    const std::string& strings) {
        const std::string root = dir.file("bundle");
        mkdir(root.c_str(), 0755);
        mkdir((root + "/Resources").c_str(), 0755);
        mkdir((root + "/Resources/en.lproj").c_str(), 0755);
        writeFile(root + "/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>" +
                                            identifier +
                                            "</string><key>CFBundleVersion</key><string>" +
                                            version + "</string></dict></plist>");
        if (strings.empty())
            unlink((root + "/Resources/en.lproj/Localizable.strings").c_str());
        else
            writeFile(root + "/Resources/en.lproj/Localizable.strings", strings);
        platform::Bundle::setMain(std::make_unique<platform::Bundle>(root));
    }

    std::string supportFolder() const { return dir.file("data/Application Support/Vexlor6"); }
    std::string logPath() const { return supportFolder() + "/SampleRenderLog.txt"; }

    TempDir dir;
    std::string previousRoot;
    std::map<std::string, std::optional<std::string>> savedEnv;
};

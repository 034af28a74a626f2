#include "base/MCApplication4.h"

#include <exception>

#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "platform/Bundle.h"
#include "platform/UserFolders.h"

using Korvel::CChemin;
using Korvel::XCReporter;
using Korvel::XIReporter;

MCApplication4* MCApplication4::sApplicationInstance = nullptr;

MCApplication4::MCApplication4() { sApplicationInstance = this; }

MCApplication4::~MCApplication4() {
    if (sApplicationInstance == this) sApplicationInstance = nullptr;
}

MCApplication4* MCApplication4::GetApplicationInstance() { return sApplicationInstance; }

void MCApplication4::SetApplicationInstance(MCApplication4* instance) {
    sApplicationInstance = instance;
}

bool MCApplication4::AppInitialisation() {
    try {
        const std::string name = CChemin(GetReporterPath(false)).DonneNomSansExtension();
        XCBaseApplication4::AppInitialisation(name);
        return true;
    } catch (const std::exception& e) {
        XCReporter::Error("MCApplication4::AppInitialisation - the application initialisation "
                          "threw an exception: %s",
                          e.what());
    } catch (...) {
        XCReporter::Error("MCApplication4::AppInitialisation - the application initialisation "
                          "threw an exception");
    }
    return false;
}

bool MCApplication4::CanQuit() { return true; }

std::string MCApplication4::LanguageText(const char* operation) {
    const std::string key = "ISOLanguage";
    std::string value = platform::Bundle::main().localizedString(key, "");
    XCReporter::Message(XIReporter::kMessage, "%s localizedString: %s", operation, value.c_str());
    // A value too short to hold a two-letter code is no localisation either.
    if (value == key || value.size() < 2) {
        XCReporter::Message(XIReporter::kMessage, "%s the file Localizable.strings is not correct",
                            operation);
        value = "en";
    }
    return value;
}

Korvel::eISO639 MCApplication4::GetISOLanguage() {
    if (mISOLanguage != Korvel::eISO639_None) return mISOLanguage;
    const std::string value = LanguageText("MCApplication4::GetISOLanguage");
    mISOLanguage = Korvel::MakeISO639(value[0], value[1]);
    return mISOLanguage;
}

std::string MCApplication4::GetReporterPath(bool) {
    const std::string identifier = platform::Bundle::main().identifier();
    const size_t dot = identifier.rfind('.');
    const std::string file =
        (dot == std::string::npos ? identifier : identifier.substr(dot + 1)) + "RenderLog.txt";
    const std::string folder = GetApplicationUserFolder();
    if (folder.empty()) return file;
    return CChemin(folder).Ajoute(file.c_str()).str();
}

std::string MCApplication4::GetFlashPlayerFolderPath() {
    return CChemin(platform::Bundle::main().resourcePath()).Ajoute("player").str();
}

std::string MCApplication4::GetWebGLPlayerFolderPath() {
    return CChemin(platform::Bundle::main().resourcePath()).Ajoute("webglPlayer").str();
}

std::string MCApplication4::GetTranslationFilePath(bool englishFallback) {
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string language = LanguageText("MCApplication4::GetTranslationFilePath");
    std::string result = bundle.pathForResource("Translations_" + language, "xml", "ToolTips");
    if (result.empty()) {
        const std::string english = bundle.pathForResource("Translations_en", "xml", "ToolTips");
        if (!english.empty()) {
            result = englishFallback
                         ? english
                         : CChemin(english).Remonte().Ajoute((language + ".xml").c_str())
                               .str();
        }
    }
    XCReporter::Message(XIReporter::kMessage, "TranslationXMLPath = %s", result.c_str());
    return result;
}

void MCApplication4::GetApplicationVersionNumber(unsigned& major, unsigned& minor,
                                                 unsigned& release, unsigned& build) {
    unsigned* outputs[4] = {&major, &minor, &release, &build};
    for (unsigned* out : outputs) *out = 0;
    const std::string version = platform::Bundle::main().infoValue("CFBundleVersion");
    size_t start = 0;
    for (int part = 0; part < 4 && start <= version.size(); ++part) {
        const size_t dot = version.find('.', start);
        const std::string text = version.substr(start, dot - start);
        // Leading decimal digits, as a decimal read would take them; saturates instead of wrapping.
        unsigned long value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') break;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            if (value > 0xFFFFFFFFul) value = 0xFFFFFFFFul;
        }
        *outputs[part] = static_cast<unsigned>(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

int MCApplication4::PlatformUserAlert(const std::string& stringID, EAlertType type,
                                      const std::string& message) {
    if (!mAlertHandler) return 0;
    return mAlertHandler->showPlatformUserAlertWithType(type, stringID, message);
}

std::string MCApplication4::GetApplicationUserFolder() {
    const std::vector<std::string> folders = platform::userLibraryFolders();
    if (folders.size() != 1) return {};
    // The join drops the trailing "/" of the component.
    const std::string support = CChemin(folders[0]).Ajoute("Application Support/Vexlor6").str();
    if (!CChemin(support).RepertoireExiste()) {
        std::string error;
        if (!platform::createDirectoryWithIntermediates(support, &error)) {
            platform::PlatformLog("GetApplicationSupportPath createDirectoryAtPath %s failed; "
                                  "error: %s",
                                  support.c_str(), error.c_str());
            return {};
        }
    }
    return support;
}

std::string MCApplication4::GetAIESFolderPath() {
    const std::string resource = platform::Bundle::main().pathForResource("default", "aies", "aies");
    if (resource.empty()) return {};
    return CChemin(resource).Remonte().str();
}

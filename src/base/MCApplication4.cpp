#include "base/MCApplication4.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "platform/Bundle.h"
#include "platform/CrashReports.h"
#include "platform/UserDefaults.h"
#include "platform/UserFolders.h"
#include "platform/media/MCProxyRenderingProductFactory.h"
#include "sysinfo/MCSystemInfo.h"

using Korvel::CChemin;
using Korvel::XCReporter;
using Korvel::XIReporter;

MCApplication4* MCApplication4::sApplicationInstance = nullptr;

MCApplication4::MCApplication4() {
    sApplicationInstance = this;
    MCSystemInfo::Init();
}

MCApplication4::~MCApplication4() {
    if (sApplicationInstance == this) sApplicationInstance = nullptr;
}

MCApplication4* MCApplication4::GetApplicationInstance() {
    return sApplicationInstance;
}

void MCApplication4::SetApplicationInstance(MCApplication4* instance) {
    sApplicationInstance = instance;
}

bool MCApplication4::AppInitialisation() {
    // The platform's image and movie products, handed to the image services first.
    mRenderingProductFactory = std::make_unique<MCProxyRenderingProductFactory>();
    SetRenderingProductFactory(mRenderingProductFactory.get());
    try {
        const std::string name = CChemin(GetReporterPath(false)).DonneNomSansExtension();
        XCBaseApplication4::AppInitialisation(name);
        return true;
    } catch (const std::exception& e) {
        XCReporter::Error(
            "MCApplication4::AppInitialisation - the application initialisation "
            "threw an exception: %s",
            e.what());
    } catch (...) {
        XCReporter::Error(
            "MCApplication4::AppInitialisation - the application initialisation "
            "threw an exception");
    }
    return false;
}

bool MCApplication4::CanQuit() {
    return true;
}

bool MCApplication4::InstallCrashReports() {
    try {
        const std::string folder = DiagnosticReportsFolder(GetApplicationUserFolder());
        const std::string log = GetReporterPath(false);
        const std::string name = CChemin(log).DonneNomSansExtension();
        const platform::Bundle& bundle = platform::Bundle::main();
        const std::string version = bundle.infoValue("CFBundleShortVersionString") + " (" +
                                    bundle.infoValue("CFBundleVersion") + ")";
        return platform::installCrashReporter(folder, name, version, log);
    } catch (const std::exception&) {
        return false;  // no user folder: nowhere to keep reports
    }
}

std::string MCApplication4::LanguageText(const char* operation, bool logValue) {
    const std::string key = "ISOLanguage";
    std::string value = platform::Bundle::main().localizedString(key, "");
    if (logValue)
        XCReporter::Message(XIReporter::kMessage, "%s localizedString: %s", operation,
                            value.c_str());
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
    const std::string value = LanguageText("MCApplication4::GetISOLanguage", true);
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
    const std::string language = LanguageText("MCApplication4::GetTranslationFilePath", false);
    std::string result = bundle.pathForResource("Translations_" + language, "xml", "ToolTips");
    if (result.empty()) {
        const std::string english = bundle.pathForResource("Translations_en", "xml", "ToolTips");
        if (!english.empty()) {
            result = englishFallback
                         ? english
                         : CChemin(english).Remonte().Ajoute((language + ".xml").c_str()).str();
        }
    }
    XCReporter::Message(XIReporter::kMessage, "TranslationXMLPath = %s", result.c_str());
    return result;
}

void MCApplication4::GetApplicationVersionNumber(unsigned& major, unsigned& minor,
                                                 unsigned& release, unsigned& build) {
    unsigned* outputs[4] = {&major, &minor, &release, &build};
    for (unsigned* out : outputs)
        *out = 0;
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
            platform::PlatformLog(
                "GetApplicationSupportPath createDirectoryAtPath %s failed; "
                "error: %s",
                support.c_str(), error.c_str());
            return {};
        }
    }
    return support;
}

std::string MCApplication4::GetAIESFolderPath() {
    const std::string resource =
        platform::Bundle::main().pathForResource("default", "aies", "aies");
    if (resource.empty()) return {};
    return CChemin(resource).Remonte().str();
}

namespace {

// Little-endian bytes of an unsigned integer of `width` bytes.
std::string ToBytes(uint64_t bits, size_t width) {
    std::string bytes(width, '\0');
    for (size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// The stored byte data under the key when it is exactly `width` bytes long.
std::optional<uint64_t> FromBytes(const std::string& key, size_t width) {
    const std::optional<std::string> data = platform::UserDefaults::standard().dataForKey(key);
    if (!data || data->size() != width) return std::nullopt;
    uint64_t bits = 0;
    for (size_t i = 0; i < width; ++i)
        bits |= static_cast<uint64_t>(static_cast<unsigned char>((*data)[i])) << (8 * i);
    return bits;
}

}  // namespace

bool MCApplication4::SetPreferenceData(const std::string& key, bool value) {
    return platform::UserDefaults::standard().setData(key, ToBytes(value ? 1 : 0, 1));
}

bool MCApplication4::SetPreferenceData(const std::string& key, int value) {
    return platform::UserDefaults::standard().setData(key,
                                                      ToBytes(static_cast<uint32_t>(value), 4));
}

bool MCApplication4::SetPreferenceData(const std::string& key, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return platform::UserDefaults::standard().setData(key, ToBytes(bits, 8));
}

bool MCApplication4::SetPreferenceData(const std::string& key, const std::string& value) {
    return platform::UserDefaults::standard().setString(key, value);
}

bool MCApplication4::GetPreferenceData(const std::string& key, bool& value) {
    const std::optional<uint64_t> bits = FromBytes(key, 1);
    if (!bits) return false;
    value = *bits != 0;
    return true;
}

bool MCApplication4::GetPreferenceData(const std::string& key, int& value) {
    const std::optional<uint64_t> bits = FromBytes(key, 4);
    if (!bits) return false;
    value = static_cast<int>(static_cast<uint32_t>(*bits));
    return true;
}

bool MCApplication4::GetPreferenceData(const std::string& key, double& value) {
    const std::optional<uint64_t> bits = FromBytes(key, 8);
    if (!bits) return false;
    const uint64_t raw = *bits;
    std::memcpy(&value, &raw, sizeof value);
    return true;
}

bool MCApplication4::GetPreferenceData(const std::string& key, std::string& value) {
    const std::optional<std::string> text = platform::UserDefaults::standard().stringForKey(key);
    if (!text) return false;
    value = *text;
    return true;
}

#include "platform/Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLParser.h"

namespace platform {

namespace {

std::string readWholeFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    if (!*ok) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool isFile(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
    return result;
}

// Reads the top dictionary of a property list as the parser reports it:
// <key> elements name the value element that follows them.
class PlistReader : public KorvelXML::CXMLParser {
public:
    std::map<std::string, std::string> values;

    const void* OpenNode(const char* name) override {
        mOpen.emplace_back(name);
        mText.clear();
        if (mOpen.back() == "dict" || mOpen.back() == "array") {
            if (Depth() == 1) mHaveKey = false;  // nested values are not kept
            ++mContainers;
        }
        return this;
    }
    void Attribute(const char*, const char*) override {}
    void Data(const char* text) override { mText += text; }
    void CloseNode(const void*) override {
        const std::string name = mOpen.back();
        mOpen.pop_back();
        if (name == "dict" || name == "array") {
            --mContainers;
            return;
        }
        if (Depth() != 1) return;
        if (name == "key") {
            mKey = mText;
            mHaveKey = true;
        } else if (mHaveKey) {
            values.emplace(mKey, name == "true" || name == "false" ? name : mText);
            mHaveKey = false;
        }
    }

private:
    // How many dictionaries and arrays enclose the current element.
    int Depth() const { return mContainers; }

    std::vector<std::string> mOpen;
    std::string mText, mKey;
    bool mHaveKey = false;
    int mContainers = 0;
};

std::unique_ptr<Bundle>& mainSlot() {
    static std::unique_ptr<Bundle> slot;
    return slot;
}

std::mutex& mainMutex() {
    static std::mutex m;
    return m;
}

std::string executablePath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

std::map<std::string, std::string> parseInfoPlist(std::string_view xml) {
    PlistReader reader;
    KorvelXML::CXMLMemoryReadStream stream(xml);
    try {
        reader.Parse(&stream);
    } catch (const std::exception&) {
        // A damaged file keeps what was read before the damage.
    }
    return std::move(reader.values);
}

std::map<std::string, std::string> parseStringsFile(std::string_view text) {
    std::map<std::string, std::string> result;
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpaceAndComments = [&]() {
        while (i < n) {
            if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
                ++i;
            } else if (text.compare(i, 2, "/*") == 0) {
                const size_t end = text.find("*/", i + 2);
                i = end == std::string_view::npos ? n : end + 2;
            } else if (text.compare(i, 2, "//") == 0) {
                const size_t end = text.find('\n', i);
                i = end == std::string_view::npos ? n : end + 1;
            } else {
                break;
            }
        }
    };
    // Reads a quoted text at i; false when there is none or it does not end.
    auto readQuoted = [&](std::string& out) {
        if (i >= n || text[i] != '"') return false;
        ++i;
        out.clear();
        while (i < n && text[i] != '"') {
            char c = text[i++];
            if (c == '\\' && i < n) {
                const char e = text[i++];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
            out += c;
        }
        if (i >= n) return false;
        ++i;  // closing quote
        return true;
    };
    // Skips to just after the next ";" (or the end): the recovery after a bad entry.
    auto skipEntry = [&]() {
        const size_t end = text.find(';', i);
        i = end == std::string_view::npos ? n : end + 1;
    };
    std::string key, value;
    while (true) {
        skipSpaceAndComments();
        if (i >= n) break;
        if (!readQuoted(key)) {
            if (i < n && text[i] != '"') skipEntry();
            continue;
        }
        skipSpaceAndComments();
        if (i >= n || text[i] != '=') {
            skipEntry();
            continue;
        }
        ++i;
        skipSpaceAndComments();
        if (!readQuoted(value)) {
            skipEntry();
            continue;
        }
        skipSpaceAndComments();
        if (i < n && text[i] == ';') ++i;
        result[key] = value;
    }
    return result;
}

std::vector<std::string> environmentLanguages() {
    std::vector<std::string> raw;
    auto add = [&](const char* value) {
        if (!value || !*value) return;
        std::string_view list(value);
        while (!list.empty()) {
            const size_t colon = list.find(':');
            raw.emplace_back(list.substr(0, colon));
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    };
    // LANGUAGE is a priority list, honoured only when a locale is set at all.
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    const char* locale = lcAll && *lcAll ? lcAll : lcMessages && *lcMessages ? lcMessages : lang;
    if (locale && *locale && std::string_view(locale) != "C" && std::string_view(locale) != "POSIX")
        add(std::getenv("LANGUAGE"));
    add(locale);

    std::vector<std::string> result;
    auto push = [&](const std::string& l) {
        for (const auto& r : result)
            if (r == l) return;
        result.push_back(l);
    };
    for (std::string l : raw) {
        l = l.substr(0, l.find_first_of(".@"));  // drop the codeset and the modifier
        if (l.empty() || l == "C" || l == "POSIX") continue;
        if (l.find_first_of("/\\") != std::string::npos) continue;  // never a path
        push(l);
        const size_t underscore = l.find('_');
        if (underscore != std::string::npos) push(l.substr(0, underscore));
    }
    return result;
}

Bundle::Bundle(std::string root) : mRoot(std::move(root)) {
    bool ok = false;
    const std::string text = readWholeFile(joinPath(mRoot, "Info.plist"), &ok);
    if (ok) {
        mInfo = parseInfoPlist(text);
        mLoaded = true;
    }
}

std::vector<std::string> Bundle::candidateRoots(const std::string& executable) {
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = executable.substr(0, slash);
    const std::string name = executable.substr(slash + 1);
    // Installed: <prefix>/bin/<exe> finds <prefix>/share/<exe>.
    const size_t parentSlash = folder.rfind('/');
    const std::string prefix =
        parentSlash == std::string::npos ? "." : folder.substr(0, parentSlash);
    return {joinPath(folder, name + ".bundle"), joinPath(prefix, "share/" + name)};
}

const Bundle& Bundle::main() {
    std::lock_guard<std::mutex> lock(mainMutex());
    std::unique_ptr<Bundle>& slot = mainSlot();
    if (!slot) {
        for (const std::string& root : candidateRoots(executablePath())) {
            if (isFile(joinPath(root, "Info.plist"))) {
                slot = std::make_unique<Bundle>(root);
                break;
            }
        }
        if (!slot) slot = std::make_unique<Bundle>(std::string());
    }
    return *slot;
}

void Bundle::setMain(std::unique_ptr<Bundle> bundle) {
    std::lock_guard<std::mutex> lock(mainMutex());
    mainSlot() = std::move(bundle);
}

std::string Bundle::resourcePath() const {
    return mRoot.empty() ? std::string() : joinPath(mRoot, "Resources");
}

std::string Bundle::infoValue(std::string_view key) const {
    auto it = mInfo.find(std::string(key));
    return it == mInfo.end() ? std::string() : it->second;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    std::vector<std::string> result;
    if (mRoot.empty()) return result;
    auto push = [&](const std::string& l) {
        if (l.empty()) return;
        for (const auto& r : result)
            if (r == l) return;
        if (isFile(joinPath(resourcePath(), l + ".lproj"))) result.push_back(l);
    };
    for (const std::string& l : environmentLanguages())
        push(l);
    const std::string region = infoValue("CFBundleDevelopmentRegion");
    push(region.empty() ? "en" : region);
    return result;
}

std::string Bundle::pathForResource(std::string_view name, std::string_view type,
                                    std::string_view subfolder) const {
    if (mRoot.empty() || name.empty()) return {};
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    std::vector<std::string> folders;
    for (const std::string& l : preferredLocalizations())
        folders.push_back(joinPath(resourcePath(), l + ".lproj"));
    folders.push_back(resourcePath());
    for (const std::string& folder : folders) {
        const std::string base = subfolder.empty() ? folder : joinPath(folder, subfolder);
        const std::string candidate = joinPath(base, file);
        if (isFile(candidate)) return candidate;
    }
    return {};
}

const std::map<std::string, std::string>* Bundle::stringsTable(const std::string& language,
                                                               const std::string& table) const {
    const std::string cacheKey = language + "/" + table;
    auto it = mTables.find(cacheKey);
    if (it != mTables.end()) return &it->second;
    bool ok = false;
    const std::string text =
        readWholeFile(joinPath(resourcePath(), language + ".lproj/" + table + ".strings"), &ok);
    auto& parsed = mTables[cacheKey];
    if (ok) parsed = parseStringsFile(text);
    return &parsed;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value,
                                    const std::string& table) const {
    const std::string tableName = table.empty() ? "Localizable" : table;
    std::lock_guard<std::mutex> lock(mTablesMutex);
    for (const std::string& language : preferredLocalizations()) {
        const auto* strings = stringsTable(language, tableName);
        auto it = strings->find(key);
        if (it != strings->end()) return it->second;
    }
    return value.empty() ? key : value;
}

}  // namespace platform

// The application bundle: a folder holding an "Info.plist" information file and
// a "Resources/" folder with resources and per-language "<lang>.lproj/" folders.
// The main bundle is found next to the executable ("<exe>.bundle") or, once
// installed, in "<prefix>/share/<exe>/". Read-only after loading; the main
// bundle may be used from any thread once made.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The application bundle: a folder with an information file ("Info.plist")
/// and a "Resources/" folder holding resources and per-language
/// `<lang>.lproj/` folders. Read-only once loaded, except for the cache of
/// string tables, which has its own lock: a bundle may be used from any thread.
class Bundle {
public:
    /// Loads the bundle rooted at `root`; a missing or unreadable Info file
    /// gives a bundle without information (isLoaded() is then false).
    explicit Bundle(std::string root);

    /// The application's own bundle, found on first use (under a lock, so any
    /// thread may ask): the first of candidateRoots() for the running
    /// executable that holds an "Info.plist". Without one it is an empty bundle
    /// (no information, no resources). The reference stays valid until
    /// setMain() replaces the bundle.
    static const Bundle& main();
    /// Replaces the main bundle, which takes ownership of `bundle` (tests, or a
    /// program that keeps its bundle elsewhere). References from an earlier
    /// main() call dangle afterwards; a null `bundle` makes the next main()
    /// search again.
    static void setMain(std::unique_ptr<Bundle> bundle);
    /// Where main() looks, in order, for an executable at `executablePath`:
    /// "<exe>.bundle" beside it, then "<prefix>/share/<exe>" for an executable
    /// in "<prefix>/bin". Empty when the path has no folder.
    static std::vector<std::string> candidateRoots(const std::string& executablePath);

    /// The bundle's folder, as given to the constructor.
    const std::string& root() const { return mRoot; }
    /// Whether the information file was read.
    bool isLoaded() const { return mLoaded; }
    /// root() + "/Resources"; empty for a bundle without a root.
    std::string resourcePath() const;

    /// A value of the information file, or empty.
    std::string infoValue(std::string_view key) const;
    /// Every key and value of the information file.
    const std::map<std::string, std::string>& info() const { return mInfo; }
    /// The bundle identifier from the information file, or empty.
    std::string identifier() const { return infoValue("CFBundleIdentifier"); }

    /// Path of the resource name.type in the sub-folder (empty for none) of the
    /// resources, looked up first in the preferred language folders, then in the
    /// resources themselves; empty when absent.
    std::string pathForResource(std::string_view name, std::string_view type,
                                std::string_view subfolder = {}) const;

    /// The localised text of `key` from table.strings (table empty means
    /// "Localizable") of the first preferred language that has the key; when
    /// no language has it: `value` when not empty, else the key itself.
    std::string localizedString(const std::string& key, const std::string& value = {},
                                const std::string& table = {}) const;

    /// Language folders to consult, best first: those of the user's environment
    /// that the bundle has, then the development region ("en" when the
    /// information file names none). Empty for a bundle without a root.
    std::vector<std::string> preferredLocalizations() const;

private:
    const std::map<std::string, std::string>* stringsTable(const std::string& language,
                                                           const std::string& table) const;

    std::string mRoot;
    bool mLoaded = false;
    std::map<std::string, std::string> mInfo;
    /// Cache of parsed string tables, keyed by `<lang>/<table>`.
    mutable std::map<std::string, std::map<std::string, std::string>> mTables;
    mutable std::mutex mTablesMutex;
};

/// The user's languages as a Linux desktop sets them: LANGUAGE (a ":" list),
/// then LC_ALL, LC_MESSAGES and LANG; each reduced to "ll" and "ll_CC" forms,
/// best first. "C" and "POSIX" give nothing.
std::vector<std::string> environmentLanguages();

// Readers of the bundle's text files; both accept any bytes and never fail:
// what cannot be read is skipped.
/// Reads an information file: a property list whose top dictionary maps
/// `<key>` to `<string>` (other value elements are read as their text). Accepts
/// any bytes and never fails: what cannot be read is skipped.
std::map<std::string, std::string> parseInfoPlist(std::string_view xml);
/// Reads a string table: lines of `"key" = "value";` with `/* */` and `//`
/// comments and the escapes `\"` `\\` `\n` `\t` `\r`. Accepts any bytes and
/// never fails: what cannot be read is skipped.
std::map<std::string, std::string> parseStringsFile(std::string_view text);

}  // namespace platform

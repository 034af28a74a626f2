// Translated texts of the interface, read from XML translation files: a
// process-wide table from key to text, created once at start-up (with the
// English file as fallback) and destroyed at shutdown. GetText answers the
// text of a key, or the key itself. No locking: Create and Terminate run on
// the main thread, GetText only reads.
#pragma once

#include <map>
#include <string>

#include "foundation/eISO639.h"
#include "xml/XIXMLNode.h"

namespace Korvel {

/// One translated text (possibly empty).
class XCTranslation {
public:
    /// The text of the element's child "text", when it holds a text node.
    explicit XCTranslation(const KorvelXML::XIXMLElement* element);
    virtual ~XCTranslation() = default;
    /// The translated text, owned by the translation.
    const char* GetText() const { return mText.c_str(); }

private:
    std::string mText;
};

/// The process-wide table of translated texts of the interface, from key to
/// text. Create() at start-up and Terminate() at shutdown run on the main
/// thread; GetText() only reads and answers the key itself when it has no
/// text for it.
class XCTranslationsMgr {
public:
    /// Creates the table when there is none (true when it exists afterwards);
    /// a failed construction is reported and answers false.
    static bool Create(const std::string& path, eISO639 language, bool englishFallback);
    /// Destroys the table; GetText() then answers keys unchanged.
    static void Terminate();
    /// The translation of `key` when present and not empty, else `key`.
    static std::string GetText(const std::string& key);

    /// Loads `path`; with the fallback, also the English file named like it
    /// ("_fr.xml" becomes "_en.xml"), after it. Raises on any load failure.
    XCTranslationsMgr(const std::string& path, eISO639 language, bool englishFallback);
    /// Frees every translation.
    virtual ~XCTranslationsMgr();
    XCTranslationsMgr(const XCTranslationsMgr&) = delete;
    XCTranslationsMgr& operator=(const XCTranslationsMgr&) = delete;

    /// The text of `key`, or an empty string when it has none.
    std::string FindTranslation(const std::string& key) const;
    /// Adds the entries of one file; keys already present keep their text.
    void Load(const char* path);
    /// Removes every translation.
    void Clear();

    /// The file the table was created from.
    const std::string& GetPath() const { return mPath; }
    /// The language the table was created for.
    eISO639 GetLanguage() const { return mLanguage; }
    /// The number of keys held.
    size_t GetCount() const { return mTranslations.size(); }

private:
    std::string mPath;
    eISO639 mLanguage;
    std::map<std::string, XCTranslation*> mTranslations;
};

}  // namespace Korvel

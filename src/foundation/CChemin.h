// The path value of the application layer: a POSIX path plus optional named
// parameters, convertible to and from "file://" addresses, with the file and
// folder operations the application needs. A plain value; not locked.
// File-system operations never raise: they return a status and fill the
// optional error text with "ERRNO [n] :" and the system text.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace Korvel {

/// The path value of the application layer: a POSIX path plus optional named
/// parameters, convertible to and from "file://" addresses, with the file and
/// folder operations the application needs. A plain value; not locked.
/// File-system operations never raise: they return a status and fill the
/// optional `error` text with "ERRNO [n] :" and the system text (see
/// XCReporter::GetLastSystemErrorEnglish()).
class CChemin {
public:
    /// Selects the constructor that reads a "file://" address.
    enum ETypeChemin : int {
        kURL = 0  ///< The text is a "file://" address.
    };

    /// The operations DonneMessageErreurFonction() names.
    enum FonctionErrorMessageType : int {
        kCreerFichier = 0,              ///< "CChemin::CreerFichier"
        kCreerRepertoire = 1,           ///< "CChemin::CreerRepertoire"
        kCopierFichier = 2,             ///< "CChemin::CopierFichier"
        kCopierContenuRepertoire = 3,   ///< "CChemin::CopierContenuRepertoire"
        kDetruitFichier = 4,            ///< "CChemin::DetruitFichier"
        kDetruitRepertoire = 5,         ///< "CChemin::DetruitRepertoire"
        kDetruitContenuRepertoire = 6,  ///< "CChemin::DetruitContenuRepertoire"
        kUnknownFonction = 7,           ///< No name (an empty text).
    };

    /// The path as given, with no parameters; null gives an empty path.
    CChemin(const char* path);          // NOLINT: implicit on purpose, paths are texts
    /// The path as given, with no parameters.
    CChemin(const std::string& path);   // NOLINT
    /// Copies the path only; the copy has no parameters.
    CChemin(const CChemin& other);
    /// Copies the path and the parameters.
    CChemin& operator=(const CChemin& other) = default;
    /// Reads a "file://" address as PrendsURL() does; raises
    /// std::invalid_argument "URL invalid" or "URL parameter is invalid".
    CChemin(ETypeChemin type, const char* url);
    virtual ~CChemin() = default;

    /// The path, valid while the object is unchanged.
    const char* c_str() const { return mPath.c_str(); }
    /// The path.
    const std::string& str() const { return mPath; }

    /// Whether the path ends with `ext` (the dot included, as ".jpg"), case
    /// ignored; false for null.
    bool TestExtension(const char* ext) const;
    /// The path with the file name's extension (from its last ".") replaced
    /// by `ext`, which carries its own dot; null only removes it. A name
    /// without extension gets `ext` appended. The result has no parameters.
    CChemin ChangeExtension(const char* ext) const;
    /// The path up to its last "/", that "/" left out (the parent folder).
    /// Raises std::invalid_argument "Path doesn't contain '/'".
    CChemin Remonte() const;
    /// The path with "/" (unless it already ends with one) and `name` appended.
    CChemin Ajoute(const char* name) const;
    /// The part after the last "/" (the whole path without one); points into
    /// this object's path.
    const char* DonneNom() const;
    /// The part after the last "/" without its extension; a path without "/"
    /// is returned whole, extension included.
    std::string DonneNomSansExtension() const;
    /// The path up to and including its last "/".
    /// Raises std::invalid_argument "Path doesn't contain '/'".
    std::string DonneChemin() const;
    /// "file://" followed by the path, its "?", "%" and spaces percent-encoded,
    /// then the parameters as "?name=value&name=value" in name order (not
    /// encoded).
    std::string DonneURL() const;
    /// The part of DonneURL() after its last "/".
    std::string DonneNomURL() const;
    /// Replaces path and parameters by those of a "file://" address: the path
    /// is percent-decoded, and the text after the last "?" holds "name=value"
    /// pairs separated by "&". A path that does not exist is also looked for
    /// under "/Volumes", then without its first folder. Raises
    /// std::invalid_argument "URL invalid" (null, another scheme, or an
    /// encoded zero byte) or "URL parameter is invalid" (a pair without "=",
    /// after the path was already replaced).
    void PrendsURL(const char* url);

    /// Whether the path names an existing folder (links followed). A failure
    /// other than a missing entry is reported as an error through XCReporter.
    bool RepertoireExiste() const;
    /// Whether anything (a folder too) exists at the path.
    bool FichierExiste() const;
    /// Whether this file was modified in the same second as `other` or later;
    /// true when `other` does not exist, false when this one does not.
    bool PlusRecent(const CChemin& other) const;
    /// Creates the folder (permissions from the process umask); 0, or -1 with
    /// `error` filled.
    int CreerRepertoire(std::string* error = nullptr) const;
    /// Removes the folder, which must be empty; 0, or -1 with `error` filled.
    int DetruitRepertoire(std::string* error = nullptr) const;
    /// Deletes everything inside the folder, leaving it in place. Links are
    /// removed, never followed; folders nested deeper than 2048 levels are
    /// left. -1 with `error` filled only when the folder cannot be opened,
    /// else 0 even when some entries could not be removed.
    int DetruitContenuRepertoire(std::string* error = nullptr) const;
    /// Copies the folder's contents into the existing folder `target`:
    /// sub-folders are created (or, when a real folder is there, filled),
    /// regular files are copied with their metadata and links as links.
    /// Entries that fail are skipped, `error` telling the last failure; -1
    /// only when this folder cannot be opened, else 0.
    int CopierContenuRepertoire(const CChemin& target, std::string* error = nullptr);
    /// Copies this file (links followed) to `target` with its metadata, as
    /// CopyFileWithMetadata() does; false with `error` filled on failure.
    bool CopierVers(CChemin target, std::string* error = nullptr) const;
    /// Deletes the file (a link itself, not its target); 0, or -1 with
    /// `error` filled.
    int DetruitFichier(std::string* error = nullptr) const;
    /// Opens the file with the `fopen` mode (null: "rb"). The caller closes
    /// the returned file; null with `error` filled on failure.
    FILE* OpenFile(const char* mode, std::string* error = nullptr) const;
    /// Renames the file to `newName` in the same folder; true on success.
    /// This object keeps the old path.
    bool RenameFile(const char* newName);
    /// The working folder, or an empty path when it cannot be read.
    static CChemin Courant();
    /// Writes the path as a length byte followed by its bytes into `out`,
    /// which holds 256 bytes. Raises std::runtime_error "Path too long" above
    /// 255 bytes.
    void CheminMac(unsigned char* out) const;
    /// Turns a relative colon path into a backslash one (":a::b" becomes
    /// ".\a\..\b"); a path without ":" is left as it is. Raises
    /// std::runtime_error "Path must be relative" when the path does not
    /// begin with ":".
    void RelatifMacVersWin();
    /// Does nothing: paths are kept as they are.
    void RelatifWinVersMac();

    /// Sets the named parameter, replacing its value; null reads as empty.
    void AjouteParametre(const char* name, const char* value);
    /// The named parameter's value, or empty.
    std::string DonneParametre(const char* name) const;
    /// Removes the named parameter, if any.
    void DetruitParametre(const char* name);
    /// All parameters, by name.
    const std::map<std::string, std::string>& Parametres() const { return mParametres; }

    /// The operation's name, as "CChemin::CreerRepertoire"; empty for
    /// kUnknownFonction.
    static std::string DonneMessageErreurFonction(FonctionErrorMessageType type);

    /// Replaces the path by ResolveSymbolicLink(std::string, std::string*)'s
    /// result; false, leaving it, when no part of it is a link.
    bool ResolveSymbolicLink();
    /// Resolves the links along `path`: from the first of its folders (or
    /// itself) that is a link, that part is replaced by the link's target
    /// (a relative target read from the link's folder) and the rest appended,
    /// further links on the way being resolved likewise. True with `result`
    /// (when not null) set; false when no part is a link.
    static bool ResolveSymbolicLink(std::string path, std::string* result);

private:
    std::string mPath;
    std::map<std::string, std::string> mParametres;
};

}  // namespace Korvel

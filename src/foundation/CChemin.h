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

class CChemin {
public:
    // Selects the constructor that reads a "file://" address.
    enum ETypeChemin : int { kURL = 0 };

    enum FonctionErrorMessageType : int {
        kCreerFichier = 0,
        kCreerRepertoire = 1,
        kCopierFichier = 2,
        kCopierContenuRepertoire = 3,
        kDetruitFichier = 4,
        kDetruitRepertoire = 5,
        kDetruitContenuRepertoire = 6,
        kUnknownFonction = 7,
    };

    CChemin(const char* path);          // NOLINT: implicit on purpose, paths are texts
    CChemin(const std::string& path);   // NOLINT
    // Copies the path only; the copy has no parameters.
    CChemin(const CChemin& other);
    CChemin& operator=(const CChemin& other) = default;
    // Reads a "file://" address; raises std::invalid_argument "URL invalid" or
    // "URL parameter is invalid".
    CChemin(ETypeChemin type, const char* url);
    virtual ~CChemin() = default;

    const char* c_str() const { return mPath.c_str(); }
    const std::string& str() const { return mPath; }

    bool TestExtension(const char* ext) const;
    CChemin ChangeExtension(const char* ext) const;
    // Raises std::invalid_argument "Path doesn't contain '/'".
    CChemin Remonte() const;
    CChemin Ajoute(const char* name) const;
    const char* DonneNom() const;
    std::string DonneNomSansExtension() const;
    // Raises std::invalid_argument "Path doesn't contain '/'".
    std::string DonneChemin() const;
    std::string DonneURL() const;
    std::string DonneNomURL() const;
    void PrendsURL(const char* url);

    bool RepertoireExiste() const;
    bool FichierExiste() const;
    bool PlusRecent(const CChemin& other) const;
    int CreerRepertoire(std::string* error = nullptr) const;
    int DetruitRepertoire(std::string* error = nullptr) const;
    int DetruitContenuRepertoire(std::string* error = nullptr) const;
    int CopierContenuRepertoire(const CChemin& target, std::string* error = nullptr);
    bool CopierVers(CChemin target, std::string* error = nullptr) const;
    int DetruitFichier(std::string* error = nullptr) const;
    // The caller closes the returned file.
    FILE* OpenFile(const char* mode, std::string* error = nullptr) const;
    bool RenameFile(const char* newName);
    static CChemin Courant();
    // Raises std::runtime_error "Path too long" above 255 bytes; `out` holds 256 bytes.
    void CheminMac(unsigned char* out) const;
    // Raises std::runtime_error "Path must be relative".
    void RelatifMacVersWin();
    void RelatifWinVersMac();

    void AjouteParametre(const char* name, const char* value);
    std::string DonneParametre(const char* name) const;
    void DetruitParametre(const char* name);
    const std::map<std::string, std::string>& Parametres() const { return mParametres; }

    static std::string DonneMessageErreurFonction(FonctionErrorMessageType type);

    bool ResolveSymbolicLink();
    static bool ResolveSymbolicLink(std::string path, std::string* result);

private:
    std::string mPath;
    std::map<std::string, std::string> mParametres;
};

}  // namespace Korvel

// Folder walker that collects every file and non-hidden folder below a
// folder, depth first. The collected paths are plain values owned by the object.
#pragma once

#include <vector>

#include "foundation/CChemin.h"
#include "foundation/CRepertoire.h"

namespace Korvel {

class XCDirectory : public CRepertoire {
public:
    // Collects the folder and walks it at once.
    bool Repertoire(const CChemin& folder, const char* name) override;
    // Collects the file.
    bool Fichier(const CChemin& folder, const char* name) override;

    const std::vector<CChemin>& GetFolders() const { return mFolders; }
    const std::vector<CChemin>& GetFiles() const { return mFiles; }

private:
    std::vector<CChemin> mFolders;
    std::vector<CChemin> mFiles;
};

}  // namespace Korvel

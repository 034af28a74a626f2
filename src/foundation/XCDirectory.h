// Folder walker that collects every file and non-hidden folder below a
// folder, depth first. The collected paths are plain values owned by the object.
#pragma once

#include <vector>

#include "foundation/CChemin.h"
#include "foundation/CRepertoire.h"

namespace Korvel {

/// A CRepertoire walk that collects every regular file and every non-hidden
/// folder below a folder, depth first: call Parcours(), then read the lists.
/// The lists grow with each walk. One walk at a time per object.
class XCDirectory : public CRepertoire {
public:
    /// Collects the folder and walks it at once; false, which stops the whole
    /// walk, when the sub-folder cannot be opened or its walk was stopped.
    bool Repertoire(const CChemin& folder, const char* name) override;
    /// Collects the file; always true.
    bool Fichier(const CChemin& folder, const char* name) override;

    /// The folders found, in the order they were met.
    const std::vector<CChemin>& GetFolders() const { return mFolders; }
    /// The regular files found (hidden ones included), in the order they were met.
    const std::vector<CChemin>& GetFiles() const { return mFiles; }

private:
    std::vector<CChemin> mFolders;
    std::vector<CChemin> mFiles;
};

}  // namespace Korvel

#include "foundation/XCDirectory.h"

namespace Korvel {

bool XCDirectory::Repertoire(const CChemin& folder, const char* name) {
    CChemin sub = folder.Ajoute(name);
    mFolders.push_back(sub);
    return Parcours(sub);
}

bool XCDirectory::Fichier(const CChemin& folder, const char* name) {
    mFiles.push_back(folder.Ajoute(name));
    return true;
}

}  // namespace Korvel

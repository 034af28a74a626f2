// Folder walker: Parcours lists one folder and hands each regular file to
// Fichier and each non-hidden sub-folder to Repertoire, in listing order.
// Links, devices and hidden folders are skipped. A false answer stops the walk.
// Holds no state of its own; one walk per object at a time.
#pragma once

#include "foundation/CChemin.h"

namespace Korvel {

/// A folder walker: Parcours() lists one folder and hands each regular file
/// to Fichier() and each non-hidden sub-folder to Repertoire(), in listing
/// order; subclasses override them (the walk goes deeper only when
/// Repertoire() calls Parcours()). Links, devices and hidden folders are
/// skipped. Holds no state of its own; one walk per object at a time.
class CRepertoire {
public:
    CRepertoire() = default;
    virtual ~CRepertoire() = default;
    CRepertoire(const CRepertoire&) = delete;
    CRepertoire& operator=(const CRepertoire&) = delete;

    /// Called for a sub-folder `name` of `folder` whose name does not begin
    /// with "."; true continues the walk. This one does nothing and continues.
    virtual bool Repertoire(const CChemin& folder, const char* name);
    /// Called for a regular file `name` of `folder`, hidden ones included;
    /// true continues the walk. This one does nothing and continues.
    virtual bool Fichier(const CChemin& folder, const char* name);

    /// Walks `folder`: false when it cannot be opened or a call answered false.
    bool Parcours(const CChemin& folder);
};

}  // namespace Korvel

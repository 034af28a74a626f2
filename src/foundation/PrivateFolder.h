// Whether a folder is the user's own: nobody else can put a file or a link
// in it, nor swap it or one of the folders above it for another. Files the
// application writes there at a fixed name (its log, its collections) cannot
// then be aimed at someone else's file. No shared state: thread-safe.
#pragma once

#include <string>

namespace Korvel {

/// True when `folder` (links resolved) is owned by the effective user and
/// writable by nobody else, and every folder above it is owned by that user or
/// by root and writable by nobody else unless it has the sticky bit (as /tmp).
/// Write access of a group counts as nobody else's only for the user's own
/// group with no other members. Otherwise false, with `why` (when not null)
/// saying which folder and what is wrong.
bool IsPrivateFolder(const std::string& folder, std::string* why);

}  // namespace Korvel

// Per-user folders of a Linux desktop, in place of the desktop platform's
// user library folder. Reads the environment on every call; thread-safe.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// The user's library folder: the XDG data folder ($XDG_DATA_HOME when it is an
/// absolute path, else $HOME/.local/share). Empty when neither can be had; the
/// caller treats anything but exactly one folder as "no folder".
std::vector<std::string> userLibraryFolders();

/// Creates the folder and its missing parents (mode 0777 less the umask).
/// True when the folder exists afterwards; otherwise `error` (may be null)
/// gets a description.
bool createDirectoryWithIntermediates(const std::string& path, std::string* error);

/// The platform log: one line on standard error.
void PlatformLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform

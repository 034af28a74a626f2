// Asking the user for a folder: the desktop's folder dialog, with a test seam
// that takes its place. Main thread only (the seam may be set from any).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

/// Shows a modal folder dialog titled `title`, opened at `startFolder`; the
/// chosen folder, or none when the user cancelled.
std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder);
/// Takes the place of the dialog (tests); none restores it.
void setFolderChooser(
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)>
        chooser);

}  // namespace platform

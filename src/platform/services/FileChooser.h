// Asking the user for a file to open: the desktop's file dialog, filtered to
// the given extensions, with a test seam that takes its place. Main thread
// only (the seam may be set from any).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Shows a modal dialog titled `title`, opened at `startFolder`, listing the
/// files whose extension (lower case, without dot) is among `extensions` under
/// `filterName`, and all files under `allFilesName`; the chosen file, or none
/// when the user cancelled.
std::optional<std::string> chooseFile(const std::string& title, const std::string& startFolder,
                                      const std::string& filterName,
                                      const std::vector<std::string>& extensions,
                                      const std::string& allFilesName);

/// What answers in place of the dialog: given the title, the starting folder
/// and the extensions, the chosen path or none.
using FileChooser =
    std::function<std::optional<std::string>(const std::string& title, const std::string& start,
                                             const std::vector<std::string>& extensions)>;
/// Takes the place of the dialog (tests); none restores it.
void setFileChooser(FileChooser chooser);

}  // namespace platform

// Copying one regular file with its metadata: data, permission bits,
// timestamps and extended attributes (POSIX access lists are extended
// attributes on Linux). Shared by CChemin and qrx_path. Thread-safe.
#pragma once

#include <string>

namespace Korvel {

/// Copies `from` to `to`. The copy is written to a hidden temporary file in the
/// target's folder, synced and renamed over `to` only when complete, so a
/// failure leaves no partial target; a link at `to` is replaced, not followed,
/// and a device or FIFO at `to` receives the data in place (no metadata).
/// Extended attributes the target refuses are skipped. A source that is not a
/// regular file is refused (a FIFO without waiting on it).
/// `followLink` false refuses a source that is a symbolic link (ELOOP).
/// Returns false with errno set on failure.
[[nodiscard]] bool CopyFileWithMetadata(const std::string& from, const std::string& to,
                                        bool followLink = true);

/// The target text of the link `path`, whatever its length; false with errno
/// set when `path` is not a link or cannot be read.
[[nodiscard]] bool ReadLinkTarget(const std::string& path, std::string* target);

}  // namespace Korvel

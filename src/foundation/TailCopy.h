// Copying the end of a file that may have grown without bound (a previous
// log, a crash report) into a new file. No shared state: thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace Korvel {

/// Copies the regular file `from` (links followed) into the new file `to`,
/// keeping at most its last `maxBytes` bytes. A longer file is cut at the first
/// line start of its tail, and the copy then opens with one line saying how
/// many bytes were left out. `to` must not exist and is never followed as a
/// link; a source that is not a regular file is refused without blocking
/// (EINVAL). Every write is checked and the copy is flushed to disk; on failure
/// no `to` is left. Permission bits and modification time are kept. False with
/// errno set on failure.
[[nodiscard]] bool CopyFileTail(const std::string& from, const std::string& to,
                                std::uint64_t maxBytes);

}  // namespace Korvel

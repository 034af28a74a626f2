// The system's own record of a program's crash, where systemd-coredump keeps
// them: what `coredumpctl info` tells of the newest one. Runs coredumpctl as
// a child process; may be used from any thread.
#pragma once

#include <string>

namespace platform {

/// The record of the newest crash of `executable` at or after `since` (seconds
/// since the epoch), as
/// `coredumpctl info --no-pager -1 --since=@<since> <executable>`
/// prints it; "" when coredumpctl is not on the PATH, knows of
/// no such crash, fails, or has not finished within `timeoutMilliseconds` (it
/// is then killed). At most `maxBytes` of its output are kept.
std::string systemCrashRecord(const std::string& executable, long long since,
                              int timeoutMilliseconds = 3000, size_t maxBytes = 1 << 20);

}  // namespace platform

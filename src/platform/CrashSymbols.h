// Turns the raw addresses of a crash report into functions, source files and
// lines. Not for use inside a signal handler: it allocates and reads files.
#pragma once

#include <string>

namespace platform {

/// The report with every frame line `#<n> 0x<address> <binary> + 0x<offset>`
/// followed by the functions at that address, innermost (inlined) first, each
/// with its file:line when known; from the binary's own symbols when it is
/// still the one with the build id of the report's binary list, else from its
/// debug file under `debugRoot/.build-id/`. Frames that cannot be resolved,
/// and every other line, stay as they are.
std::string symbolizeCrashReport(const std::string& report,
                                 const std::string& debugRoot = "/usr/lib/debug");

}  // namespace platform

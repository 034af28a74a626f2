// The conventions the command-line tools share: exit statuses, the usage
// error text (the options are in Options.h), and a progress line on standard error
// that messages clear before they are printed. Single-threaded.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vexlortools {

enum ExitStatus : int { kSuccess = 0, kItemFailed = 1, kUsageError = 2 };

// Prints the problem and the hint to --help on standard error; answers kUsageError.
inline int UsageError(const char* program, const std::string& problem) {
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, problem.c_str(),
            program);
    return kUsageError;
}

// Set while a progress line is on the terminal.
inline bool gProgressShown = false;

// Erases the progress line, so that a message starts on a clean line.
inline void ClearProgress() {
    if (!gProgressShown) return;
    fputs("\r\033[K", stderr);
    gProgressShown = false;
}

// Replaces the progress line with `text` (standard error must be a terminal).
inline void ShowProgress(const std::string& text) {
    fprintf(stderr, "\r\033[K%s", text.c_str());
    fflush(stderr);
    gProgressShown = true;
}

}  // namespace vexlortools

// The conventions the command-line tools share: exit statuses, the usage
// error text, options with a value, and a progress line on standard error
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

// Reads the option at argv[i] when it is `shortName`/`longName` with a value:
// "-o OUT", "-oOUT", "--output OUT", "--output=OUT" (i moves past a separate
// value). None when argv[i] is another option; an empty text once the value
// is in `into`; the usage problem when the value is missing.
inline std::optional<std::string> OptionValue(int argc, char** argv, int& i, const char* shortName,
                                              const char* longName,
                                              std::optional<std::string>& into) {
    const std::string arg = argv[i];
    const std::string longPrefix = std::string(longName) + "=";
    if (arg == shortName || arg == longName) {
        if (i + 1 >= argc) return "option '" + arg + "' requires an argument";
        into = argv[++i];
        return std::string();
    }
    if (arg.compare(0, 2, shortName) == 0 && arg.size() > 2 && arg[1] != '-') {
        into = arg.substr(2);
        return std::string();
    }
    if (arg.compare(0, longPrefix.size(), longPrefix) == 0) {
        into = arg.substr(longPrefix.size());
        return std::string();
    }
    return std::nullopt;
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

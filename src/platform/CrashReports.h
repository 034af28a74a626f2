// The application's own crash reports. Once installed, a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a report file and then
// lets the process die as it would have. Install once, from the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How many reports of the application installCrashReporter keeps.
constexpr size_t kKeptCrashReports = 20;

// Reports go to `folder` (created when missing) as
// <applicationName>_<YYYY-MM-DD-HHMMSS>.crash, local time; a report never
// replaces another: later ones of the same second get "_1", "_2", ... before
// ".crash". The report holds the signal, the time, the version, the process
// id and a backtrace with the function names the binary exports. Installing
// first removes all but the newest kKeptCrashReports reports of the
// application. False when the folder cannot be made or the texts are too long
// to be kept.
bool installCrashReporter(const std::string& folder, const std::string& applicationName,
                          const std::string& version);

// The file name a crash at `when` (seconds since the epoch, local offset
// `utcOffsetSeconds`) gets: <applicationName>_<YYYY-MM-DD-HHMMSS>.crash.
std::string crashReportName(const std::string& applicationName, long long when,
                            long utcOffsetSeconds);

// Whether `name` is one of the application's report names:
// <applicationName>_<YYYY-MM-DD-HHMMSS>[_<number>].crash.
bool isCrashReportName(std::string_view name, std::string_view applicationName);

// Removes the application's reports (regular files with report names) in
// `folder` beyond the newest `keep`, by modification time. The count removed.
int pruneCrashReports(const std::string& folder, const std::string& applicationName, size_t keep);

}  // namespace platform

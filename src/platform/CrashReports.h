// The application's own crash reports. Once installed, a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a report file and then
// lets the process die as it would have. Install once, from the main thread.
#pragma once

#include <string>

namespace platform {

// Reports go to `folder` (created when missing) as
// <applicationName>_<YYYY-MM-DD-HHMMSS>.crash, local time. The report holds
// the signal, the time, the version, the process id and a backtrace with the
// function names the binary exports. False when the folder cannot be made or
// the texts are too long to be kept.
bool installCrashReporter(const std::string& folder, const std::string& applicationName,
                          const std::string& version);

// The file name a crash at `when` (seconds since the epoch, local offset
// `utcOffsetSeconds`) gets: <applicationName>_<YYYY-MM-DD-HHMMSS>.crash.
std::string crashReportName(const std::string& applicationName, long long when,
                            long utcOffsetSeconds);

}  // namespace platform

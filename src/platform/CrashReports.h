// The application's own crash reports. Once installed, a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a report file and then
// lets the process die as it would have. Install once, from the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// How many reports of the application installCrashReporter keeps.
constexpr size_t kKeptCrashReports = 20;

// How many return addresses of a thread and how many loaded binaries a
// report holds at most.
/// The most return addresses a report holds for one thread.
constexpr int kMaxCrashFrames = 128;
/// The most loaded binaries a report lists.
constexpr size_t kMaxCrashBinaries = 512;

/// Reports go to `folder` (created when missing) as
/// `<applicationName>_<YYYY-MM-DD-HHMMSS>.crash`, local time; a report never
/// replaces another: later ones of the same second get "_1", "_2", ... before
/// ".crash". Written at the crash with async-signal-safe calls only, the
/// report holds the signal, its code and the fault address, the time, the
/// version, the process id, the crashing thread's registers, id, name and
/// return addresses (each with its binary and the address in that binary's
/// file), every other thread with its name and, for the threads registered
/// for stack captures (Korvel::RegisterThreadStack; the installing thread is),
/// its return addresses, the loaded binaries with their build ids, and the last lines of the
/// log at `logPath` (when given). symbolizeCrashReport makes it readable later.
/// A fault while the report is written ends the process the default way; a
/// fault in another thread meanwhile waits for the report. Installing first
/// removes all but the newest kKeptCrashReports reports of the application.
/// False when the folder cannot be made or the texts are too long to be kept.
bool installCrashReporter(const std::string& folder, const std::string& applicationName,
                          const std::string& version, const std::string& logPath = {});

/// Whether installCrashReporter succeeded in this process.
bool crashReporterInstalled();

/// Writes a hang report beside the crash reports, named like them but ending
/// in ".hang": the main loop has not turned for `seconds`; every thread's
/// stack, the binaries and the log's end, as a crash report has them. Not for
/// a signal handler. False when the reporter is not installed or the report
/// cannot be made.
bool writeHangReport(double seconds);

/// Gathers the loaded binaries again for the reports (installCrashReporter does
/// it once); to be called after loading a library at run time.
void refreshCrashBinaries();

/// The file name a crash at `when` (seconds since the epoch, local offset
/// `utcOffsetSeconds`) gets: `<applicationName>_<YYYY-MM-DD-HHMMSS>.crash`.
std::string crashReportName(const std::string& applicationName, long long when,
                            long utcOffsetSeconds);

/// Whether `name` is one of the application's report names:
/// `<applicationName>_<YYYY-MM-DD-HHMMSS>[_<number>].crash`, or the same
/// ending in ".hang".
bool isCrashReportName(std::string_view name, std::string_view applicationName);

/// Removes the application's reports (regular files with report names) in
/// `folder` beyond the newest `keep`, by modification time. The count removed.
int pruneCrashReports(const std::string& folder, const std::string& applicationName, size_t keep);

}  // namespace platform

// The static reporting facade. Formats a text and hands it to the calling
// thread's reporter, else the process default reporter, else standard output.
// May be used from any thread; the switches and the default reporter are plain
// process-wide values set at start-up and shutdown.
#pragma once

#include <string>

#include "foundation/XIReporter.h"

namespace Korvel {

/// The static reporting facade. Each call formats its text printf-style (cut
/// at 2047 bytes, 4095 for Message()) and hands it to the calling thread's
/// reporter (see XStPushReporter), else the process default reporter, else
/// prints `XCReporter: Kind("text")` on standard output. Any thread may
/// report; the mode switches and the default reporter are plain process-wide
/// values meant to be set at start-up and shutdown.
class XCReporter {
public:
    /// Kinds of system error text; only the errno kind produces text.
    enum SystemErrorType : int {
        kErrno = 0  ///< The error `errno` holds.
    };

    /// Reports a formatted error; a null format sends nothing.
    static void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// Reports a formatted warning; a null format sends nothing.
    static void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// Reports a formatted plain message; a null format sends nothing.
    static void Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// Reports a formatted text of the given kind. A null format sends nothing.
    static void Message(XIReporter::EMsgType kind, const char* fmt, ...)
        __attribute__((format(printf, 2, 3)));
    /// Sends the text as it is, without formatting (null sends an empty text).
    static void SendMsg2Reporter(XIReporter::EMsgType kind, const char* text);

    /// Sends a trace while the trace mode is on. The text is not a format.
    static void TraceInLog(const char* text);
    /// Sends a formatted benchmark text while the benchmark mode is on.
    static void BenchInLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// Sends a formatted memory text while the memory mode is on.
    static void MemoryInLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    /// Set a mode's switch, then always send the notice "Trace mode is
    /// enabled" (or "disabled"; "Bench mode", "Memory mode" likewise) with the
    /// mode's kind. All modes are off at start.
    ///@{
    static void SetTraceInLog(bool enabled);
    static void SetBenchInLog(bool enabled);
    static void SetMemoryInLog(bool enabled);
    ///@}
    /// Whether a mode is on.
    ///@{
    static bool GetTraceInLog();
    static bool GetBenchInLog();
    static bool GetMemoryInLog();
    ///@}

    /// Starts a timing of the named benchmark (created on first use), with an
    /// optional label for it. Benchmarks are not thread-safe: use them from
    /// one thread at a time.
    static void StartBenchmark(const char* name, const char* label);
    /// Stops the named benchmark's last timing; nothing when none was started.
    static void StopBenchmark(const char* name);
    /// Reports "BENCHMARK name takes t seconds in n calls" and one line per
    /// labelled timing as plain messages, then forgets the benchmark when
    /// `clear` is true. Nothing for an unknown name.
    static void FlushBenchmark(const char* name, bool clear);

    /// "ERRNO [n] :" followed by the system's text for `errno` (left as it
    /// was) for the errno kind, else empty. `code` (when not null) receives
    /// `errno`, or 0 for other kinds. `kind` is not used.
    static std::string GetLastSystemErrorEnglish(XIReporter::EMsgType kind, SystemErrorType type,
                                                 int* code);

    /// The reporter messages from the calling thread go to (the thread's,
    /// else the default one), or null. The reporter is not owned.
    static XIReporter* GetCurrentReporter();
    /// The process default reporter, or null.
    static XIReporter* GetDefaultReporter();

private:
    friend class XStPushReporter;
    static void Send(XIReporter::EMsgType kind, const char* text);
};

/// The application log: appends "kind : text" and a line end to a file,
/// opening and closing it for every message so the file is complete after a
/// crash. A link at the path is not followed and only a regular file of the
/// effective user is written: a message that cannot be written so is dropped.
/// Any thread may write; `errno` is left as it was.
class XCFileReporter : public XIReporter {
public:
    /// Stores the path and deletes any file there, so every run starts afresh.
    explicit XCFileReporter(const char* path);
    /// Appends the line; the kind is written as "Error  ", "Warning",
    /// "Message", "Trace", "Bench" or "Memory" (values above 5: "Message").
    void Message(EMsgType kind, const char* text) override;
    /// The log file's path.
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

/// A scope that makes a reporter current for the calling thread (and, when
/// asked, the process default) and puts the previous ones back when it ends.
/// Scopes nest like a stack and end in the thread that made them. The
/// reporter is not owned and must outlive the scope.
class XStPushReporter {
public:
    /// Makes `reporter` (may be null) the calling thread's reporter, and the
    /// process default too when `alsoDefault` is true.
    XStPushReporter(XIReporter* reporter, bool alsoDefault);
    /// Puts the previous reporters back; never raises.
    virtual ~XStPushReporter();
    XStPushReporter(const XStPushReporter&) = delete;
    XStPushReporter& operator=(const XStPushReporter&) = delete;

private:
    XIReporter* mPreviousThreadReporter;
    XIReporter* mPreviousDefaultReporter;
    bool mAlsoDefault;
};

}  // namespace Korvel

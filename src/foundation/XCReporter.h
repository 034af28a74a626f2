// The static reporting facade. Formats a text and hands it to the calling
// thread's reporter, else the process default reporter, else standard output.
// May be used from any thread; the switches and the default reporter are plain
// process-wide values set at start-up and shutdown.
#pragma once

#include <string>

#include "foundation/XIReporter.h"

namespace Korvel {

class XCReporter {
public:
    // Kinds of system error text; only the errno kind produces text.
    enum SystemErrorType : int { kErrno = 0 };

    static void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // A null format sends nothing.
    static void Message(XIReporter::EMsgType kind, const char* fmt, ...)
        __attribute__((format(printf, 2, 3)));
    // Sends the text as it is, without formatting.
    static void SendMsg2Reporter(XIReporter::EMsgType kind, const char* text);

    // Sent only while their mode is on. TraceInLog's text is not a format.
    static void TraceInLog(const char* text);
    static void BenchInLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void MemoryInLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Set the switch, then always send the mode notice with the mode's kind.
    static void SetTraceInLog(bool enabled);
    static void SetBenchInLog(bool enabled);
    static void SetMemoryInLog(bool enabled);
    static bool GetTraceInLog();
    static bool GetBenchInLog();
    static bool GetMemoryInLog();

    // Named wall-clock benchmarks; not thread-safe: run from one thread at a time.
    static void StartBenchmark(const char* name, const char* label);
    static void StopBenchmark(const char* name);
    static void FlushBenchmark(const char* name, bool clear);

    // "ERRNO [" errno "] :" system text for the errno kind, else empty.
    // `code` (when not null) receives errno, or 0 for other kinds.
    static std::string GetLastSystemErrorEnglish(XIReporter::EMsgType kind, SystemErrorType type,
                                                 int* code);

    // The reporter messages go to from the calling thread, or null.
    static XIReporter* GetCurrentReporter();
    static XIReporter* GetDefaultReporter();

private:
    friend class XStPushReporter;
    static void Send(XIReporter::EMsgType kind, const char* text);
};

// The application log: appends "<kind> : <text>\n" to a file, opening and
// closing it for every message so the file is complete after a crash. A link
// at the path is not followed and only a regular file of the effective user
// is written: a message that cannot be written so is dropped.
class XCFileReporter : public XIReporter {
public:
    // Stores the path and deletes any file there, so every run starts afresh.
    explicit XCFileReporter(const char* path);
    void Message(EMsgType kind, const char* text) override;
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

// Scope that makes a reporter current for the calling thread (and, when asked,
// the process default) and puts the previous ones back when it ends. Scopes
// nest like a stack and end in the thread that made them.
class XStPushReporter {
public:
    XStPushReporter(XIReporter* reporter, bool alsoDefault);
    virtual ~XStPushReporter();
    XStPushReporter(const XStPushReporter&) = delete;
    XStPushReporter& operator=(const XStPushReporter&) = delete;

private:
    XIReporter* mPreviousThreadReporter;
    XIReporter* mPreviousDefaultReporter;
    bool mAlsoDefault;
};

}  // namespace Korvel

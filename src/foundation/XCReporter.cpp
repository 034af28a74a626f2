#include "foundation/XCReporter.h"

#include <errno.h>
#include <string.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <exception>

#include "foundation/CBaseThreadData.h"
#include "foundation/CChemin.h"
#include "foundation/XCBenchmarkRecords.h"

namespace Korvel {

namespace {

// Names written to standard output when no reporter is installed.
const char* const MsgTypeName[7] = {"Error", "Warning", "Message", "Trace",
                                    "Bench", "Memory",  "NoMessage"};
// Names written in the log file; kinds above 5 use "Message".
const char* const msgTypeName[6] = {"Error  ", "Warning", "Message", "Trace", "Bench", "Memory"};

XIReporter* defaultReporter = nullptr;
bool mTraceInLogEnabled = false;
bool mBenchInLogEnabled = false;
bool mMemoryInLogEnabled = false;

// Created on first use and never freed, so that reporting works during the
// destruction of other statics.
TThreadData<XIReporter*>& tdReporter() {
    static TThreadData<XIReporter*>* data = new TThreadData<XIReporter*>();
    return *data;
}

double NowSeconds() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

}  // namespace

XIReporter* XCReporter::GetCurrentReporter() {
    try {
        if (XIReporter* r = tdReporter().GetValue()) return r;
    } catch (...) {
        return nullptr;
    }
    return defaultReporter;
}

XIReporter* XCReporter::GetDefaultReporter() { return defaultReporter; }

void XCReporter::Send(XIReporter::EMsgType kind, const char* text) {
    XIReporter* reporter = nullptr;
    try {
        reporter = tdReporter().GetValue();
    } catch (...) {
        return;  // the thread value cannot be reached: the message is dropped
    }
    if (!reporter) reporter = defaultReporter;
    if (reporter) {
        reporter->Message(kind, text);
    } else if (kind >= 0 && kind <= 6) {
        printf("XCReporter: %s(\"%s\")\n", MsgTypeName[kind], text);
    }
}

#define KORVEL_FORMAT_AND_SEND(kind, size, fmt)    \
    do {                                           \
        if (!fmt) return;                          \
        char buffer[size];                         \
        va_list args;                              \
        va_start(args, fmt);                       \
        vsnprintf(buffer, sizeof buffer, fmt, args); \
        va_end(args);                              \
        Send(kind, buffer);                        \
    } while (0)

void XCReporter::Error(const char* fmt, ...) {
    KORVEL_FORMAT_AND_SEND(XIReporter::kError, 2048, fmt);
}

void XCReporter::Warning(const char* fmt, ...) {
    KORVEL_FORMAT_AND_SEND(XIReporter::kWarning, 2048, fmt);
}

void XCReporter::Printf(const char* fmt, ...) {
    KORVEL_FORMAT_AND_SEND(XIReporter::kMessage, 2048, fmt);
}

void XCReporter::Message(XIReporter::EMsgType kind, const char* fmt, ...) {
    KORVEL_FORMAT_AND_SEND(kind, 4096, fmt);
}

void XCReporter::BenchInLog(const char* fmt, ...) {
    if (!mBenchInLogEnabled) return;
    KORVEL_FORMAT_AND_SEND(XIReporter::kBench, 2048, fmt);
}

void XCReporter::MemoryInLog(const char* fmt, ...) {
    if (!mMemoryInLogEnabled) return;
    KORVEL_FORMAT_AND_SEND(XIReporter::kMemory, 2048, fmt);
}

#undef KORVEL_FORMAT_AND_SEND

void XCReporter::SendMsg2Reporter(XIReporter::EMsgType kind, const char* text) {
    Send(kind, text ? text : "");
}

void XCReporter::TraceInLog(const char* text) {
    if (mTraceInLogEnabled) Send(XIReporter::kTrace, text ? text : "");
}

void XCReporter::SetTraceInLog(bool enabled) {
    mTraceInLogEnabled = enabled;
    Send(XIReporter::kTrace, enabled ? "Trace mode is enabled" : "Trace mode is disabled");
}

void XCReporter::SetBenchInLog(bool enabled) {
    mBenchInLogEnabled = enabled;
    Send(XIReporter::kBench, enabled ? "Bench mode is enabled" : "Bench mode is disabled");
}

void XCReporter::SetMemoryInLog(bool enabled) {
    mMemoryInLogEnabled = enabled;
    Send(XIReporter::kMemory, enabled ? "Memory mode is enabled" : "Memory mode is disabled");
}

bool XCReporter::GetTraceInLog() { return mTraceInLogEnabled; }
bool XCReporter::GetBenchInLog() { return mBenchInLogEnabled; }
bool XCReporter::GetMemoryInLog() { return mMemoryInLogEnabled; }

void XCReporter::StartBenchmark(const char* name, const char* label) {
    XCBenchmarkRecords::sBenchmark& record = XCBenchmarkRecords::FindOrCreate(name ? name : "");
    record.times.push_back(NowSeconds());
    if (label && *label) record.labels.emplace_back(label);
}

void XCReporter::StopBenchmark(const char* name) {
    XCBenchmarkRecords::sBenchmark* record = XCBenchmarkRecords::Find(name ? name : "");
    if (!record || record->times.empty()) return;
    record->times.back() = NowSeconds() - record->times.back();
}

void XCReporter::FlushBenchmark(const char* name, bool clear) {
    const std::string key = name ? name : "";
    XCBenchmarkRecords::sBenchmark* record = XCBenchmarkRecords::Find(key);
    if (!record) return;
    double total = 0.0;
    for (double t : record->times) total += t;
    Message(XIReporter::kMessage, "BENCHMARK %s takes %f seconds in %d calls", key.c_str(), total,
            static_cast<int>(record->times.size()));
    // Labels and times pair by position; a label without a time has nothing to show.
    for (size_t i = 0; i < record->labels.size() && i < record->times.size(); ++i) {
        Message(XIReporter::kMessage, "      for %s : %f seconds", record->labels[i].c_str(),
                record->times[i]);
    }
    if (clear) XCBenchmarkRecords::Remove(key);
}

std::string XCReporter::GetLastSystemErrorEnglish(XIReporter::EMsgType, SystemErrorType type,
                                                  int* code) {
    const int err = errno;
    if (type != kErrno) {
        if (code) *code = 0;
        return std::string();
    }
    if (code) *code = err;
    char buffer[256];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    std::string result = "ERRNO [" + std::to_string(err) + "] :" + text;
    errno = err;
    return result;
}

XCFileReporter::XCFileReporter(const char* path) : mPath(path ? path : "") {
    CChemin(mPath).DetruitFichier(nullptr);
}

void XCFileReporter::Message(EMsgType kind, const char* text) {
    FILE* file = CChemin(mPath).OpenFile("a", nullptr);
    if (!file) return;
    const char* name = (kind >= 0 && kind <= 5) ? msgTypeName[kind] : "Message";
    fprintf(file, "%s : %s\n", name, text ? text : "");
    fclose(file);
}

XStPushReporter::XStPushReporter(XIReporter* reporter, bool alsoDefault)
    : mPreviousThreadReporter(tdReporter().GetValue()),
      mPreviousDefaultReporter(defaultReporter),
      mAlsoDefault(alsoDefault) {
    tdReporter().SetValue(reporter);
    if (alsoDefault) defaultReporter = reporter;
}

XStPushReporter::~XStPushReporter() {
    try {
        tdReporter().SetValue(mPreviousThreadReporter);
    } catch (const std::exception&) {
        // A destructor must not raise; a failed restore leaves the thread value as it is.
    }
    if (mAlsoDefault) defaultReporter = mPreviousDefaultReporter;
}

}  // namespace Korvel

#include "foundation/XCReporter.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "foundation/CBaseThreadData.h"
#include "foundation/CChemin.h"
#include "foundation/XCBenchmarkRecords.h"

namespace Korvel {

namespace {

// Names written to standard output when no reporter is installed.
const char* const MsgTypeName[7] = {"Error", "Warning", "Message",  "Trace",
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

XIReporter* XCReporter::GetDefaultReporter() {
    return defaultReporter;
}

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

#define KORVEL_FORMAT_AND_SEND(kind, size, fmt)      \
    do {                                             \
        if (!fmt) return;                            \
        char buffer[size];                           \
        va_list args;                                \
        va_start(args, fmt);                         \
        vsnprintf(buffer, sizeof buffer, fmt, args); \
        va_end(args);                                \
        Send(kind, buffer);                          \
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

bool XCReporter::GetTraceInLog() {
    return mTraceInLogEnabled;
}
bool XCReporter::GetBenchInLog() {
    return mBenchInLogEnabled;
}
bool XCReporter::GetMemoryInLog() {
    return mMemoryInLogEnabled;
}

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
    for (double t : record->times)
        total += t;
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

namespace {

// Writes all of `data`, going on after a short write or an interrupted call.
// False when the system refuses the rest (a full disk, a closed pipe).
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void XCFileReporter::Message(EMsgType kind, const char* text) {
    const int savedErrno = errno;  // reporting a failure must not change its errno
    const char* name = (kind >= 0 && kind <= 5) ? msgTypeName[kind] : "Message";
    if (text == nullptr) text = "";
    const size_t nameLength = strlen(name);
    const size_t textLength = strlen(text);
    const size_t lineLength = nameLength + 3 + textLength + 1;

    // Every text the facade formats fits here; only longer raw texts take the heap.
    char stackLine[4096 + 16];
    std::unique_ptr<char[]> heapLine;
    char* line = stackLine;
    if (lineLength > sizeof stackLine) {
        heapLine.reset(new (std::nothrow) char[lineLength]);
        if (!heapLine) {
            errno = savedErrno;
            return;
        }
        line = heapLine.get();
    }
    // "<name> : <text>\n"
    memcpy(line, name, nameLength);
    memcpy(line + nameLength, " : ", 3);
    memcpy(line + nameLength + 3, text, textLength);
    line[lineLength - 1] = '\n';

    // One open, one append, one close: the line reaches the file in one
    // write, and the file is complete after a crash. A link at the log's
    // place is never followed, and only a regular file of this user is
    // appended to: nobody can aim the log at another file.
    int fd;
    do {
        fd = open(mPath.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            WriteAll(fd, line, lineLength);  // a refused write drops the rest of the message
        close(fd);
    }
    errno = savedErrno;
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

// The reporting facade, the file reporter, reporter scopes, benchmarks,
// raising operations, the deletion guard and the foundation log layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "foundation/CBaseThreadData.h"
#include "foundation/KvThrow.h"
#include "foundation/XCMine.h"
#include "foundation/XCReporter.h"
#include "foundation/qrx_log.h"

using namespace Korvel;
using testsupport::CaptureStdout;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Keeps every message it receives.
class RecordingReporter : public XIReporter {
public:
    void Message(EMsgType kind, const char* text) override { entries.push_back({kind, text}); }
    struct Entry {
        EMsgType kind;
        std::string text;
    };
    std::vector<Entry> entries;
};

// A log file in a fresh folder, installed as the current reporter for the test.
struct FileLog {
    TempDir dir;
    std::string path = dir.file("Test.txt");
    XCFileReporter reporter{path.c_str()};
    XStPushReporter scope{&reporter, false};
    std::string text() const { return readFile(path); }
};

}  // namespace

TEST(FileReporter, WritesEachKindWithItsFileName) {
    FileLog log;
    XCReporter::Error("a");
    XCReporter::Warning("w%d", 1);
    XCReporter::Printf("p");
    XCReporter::Message(XIReporter::kTrace, "t");
    XCReporter::Message(XIReporter::kBench, "b");
    XCReporter::Message(XIReporter::kMemory, "m");
    XCReporter::Message(XIReporter::kNoMessage, "n");
    XCReporter::Message(static_cast<XIReporter::EMsgType>(7), "seven");
    XCReporter::Message(XIReporter::kMessage, nullptr);  // sends nothing
    XCReporter::SendMsg2Reporter(XIReporter::kWarning, "100% raw");
    EXPECT_EQ(log.text(),
              "Error   : a\n"
              "Warning : w1\n"
              "Message : p\n"
              "Trace : t\n"
              "Bench : b\n"
              "Memory : m\n"
              "Message : n\n"
              "Message : seven\n"
              "Warning : 100% raw\n");
}

TEST(FileReporter, MultiLineTextCarriesTheNameOnlyOnItsFirstLine) {
    FileLog log;
    XCReporter::Message(XIReporter::kMessage, "System Info\n%s", "line 2\nline 3");
    EXPECT_EQ(log.text(), "Message : System Info\nline 2\nline 3\n");
}

TEST(FileReporter, ConstructionDeletesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("Log.txt");
    testsupport::writeFile(path, "old run\n");
    XCFileReporter reporter(path.c_str());
    EXPECT_FALSE(testsupport::exists(path));
    reporter.Message(XIReporter::kMessage, "new");
    EXPECT_EQ(readFile(path), "Message : new\n");
}

TEST(FileReporter, UnwritableFileDropsTheMessageSilently) {
    TempDir dir;
    XCFileReporter reporter(dir.file("missing/folder/Log.txt").c_str());
    reporter.Message(XIReporter::kError, "lost");  // must neither raise nor crash
    EXPECT_FALSE(testsupport::exists(dir.file("missing")));
}

TEST(FileReporter, FormattingIsCutAtTheBufferSize) {
    FileLog log;
    const std::string longText(5000, 'x');
    XCReporter::Error("%s", longText.c_str());
    XCReporter::Message(XIReporter::kMessage, "%s", longText.c_str());
    EXPECT_EQ(log.text(), "Error   : " + std::string(2047, 'x') +
                              "\nMessage : " + std::string(4095, 'x') + "\n");
}

TEST(FileReporter, LongRawTextIsWrittenWholeAndKeepsErrno) {
    FileLog log;
    std::string longText(100000, 'z');
    longText[50000] = '\n';
    errno = ENOSPC;
    XCReporter::SendMsg2Reporter(XIReporter::kTrace, longText.c_str());
    EXPECT_EQ(errno, ENOSPC);
    XCReporter::Printf("after");
    EXPECT_EQ(log.text(), "Trace : " + longText + "\nMessage : after\n");
}

// A named pipe at the log's place, read by another thread: the log writes
// only to regular files, so the reader gets nothing and the message neither
// blocks nor fails.
TEST(FileReporter, ANamedPipeAtTheLogsPlaceGetsNothing) {
    TempDir dir;
    const std::string path = dir.file("Pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    XCFileReporter reporter(path.c_str());  // deletes the pipe: make it again
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

    const std::string text(300000, 'q');  // more than a pipe holds
    std::string received;
    std::thread reader([&] {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            received.append(chunk, static_cast<size_t>(got));
        }
        close(fd);
    });
    // Once the reader is there, and again without one.
    while (received.empty() && reader.joinable()) {
        const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe >= 0) {
            reporter.Message(XIReporter::kMessage, text.c_str());
            close(probe);  // the reader sees the end
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    reporter.Message(XIReporter::kMessage, "nobody reads");
    EXPECT_EQ(received, "");
}

TEST(StandardOutput, WithoutReporterEveryKindPrintsItsOutputName) {
    XStPushReporter none(nullptr, true);  // no thread reporter, no default
    CaptureStdout capture;
    XCReporter::Warning("disk %s", "full");
    XCReporter::Error("e");
    XCReporter::Message(XIReporter::kNoMessage, "n");
    XCReporter::Message(static_cast<XIReporter::EMsgType>(7), "nothing");
    XCReporter::Message(static_cast<XIReporter::EMsgType>(-1), "nothing");
    EXPECT_EQ(capture.text(),
              "XCReporter: Warning(\"disk full\")\n"
              "XCReporter: Error(\"e\")\n"
              "XCReporter: NoMessage(\"n\")\n");
}

TEST(Modes, NoticesAreAlwaysSentWithTheModesKind) {
    RecordingReporter r;
    XStPushReporter scope(&r, false);
    XCReporter::SetTraceInLog(true);
    XCReporter::TraceInLog("visible %d");  // not a format
    XCReporter::SetTraceInLog(false);
    XCReporter::TraceInLog("hidden");
    XCReporter::SetBenchInLog(true);
    XCReporter::BenchInLog("b%d", 1);
    XCReporter::SetBenchInLog(false);
    XCReporter::BenchInLog("hidden");
    XCReporter::SetMemoryInLog(true);
    EXPECT_TRUE(XCReporter::GetMemoryInLog());
    XCReporter::MemoryInLog("m%d", 2);
    XCReporter::SetMemoryInLog(false);
    XCReporter::MemoryInLog("hidden");
    EXPECT_FALSE(XCReporter::GetTraceInLog());

    const std::vector<std::pair<XIReporter::EMsgType, std::string>> expected = {
        {XIReporter::kTrace, "Trace mode is enabled"},
        {XIReporter::kTrace, "visible %d"},
        {XIReporter::kTrace, "Trace mode is disabled"},
        {XIReporter::kBench, "Bench mode is enabled"},
        {XIReporter::kBench, "b1"},
        {XIReporter::kBench, "Bench mode is disabled"},
        {XIReporter::kMemory, "Memory mode is enabled"},
        {XIReporter::kMemory, "m2"},
        {XIReporter::kMemory, "Memory mode is disabled"},
    };
    ASSERT_EQ(r.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.entries[i].kind, expected[i].first) << i;
        EXPECT_EQ(r.entries[i].text, expected[i].second) << i;
    }
}

TEST(ReporterScope, NestsAndRestoresThreadAndDefaultReporters) {
    RecordingReporter outer, inner, worker;
    {
        XStPushReporter a(&outer, true);
        {
            XStPushReporter b(&inner, false);
            XCReporter::Printf("to inner");
            // Another thread has no reporter of its own: it uses the default.
            std::thread([] { XCReporter::Printf("from thread"); }).join();
            std::thread([&] {
                XStPushReporter own(&worker, false);
                XCReporter::Printf("own");
            }).join();
        }
        XCReporter::Printf("to outer");
        EXPECT_EQ(XCReporter::GetDefaultReporter(), &outer);
    }
    EXPECT_NE(XCReporter::GetCurrentReporter(), &outer);
    ASSERT_EQ(inner.entries.size(), 1u);
    EXPECT_EQ(inner.entries[0].text, "to inner");
    ASSERT_EQ(outer.entries.size(), 2u);
    EXPECT_EQ(outer.entries[0].text, "from thread");
    EXPECT_EQ(outer.entries[1].text, "to outer");
    ASSERT_EQ(worker.entries.size(), 1u);
}

TEST(Benchmarks, FlushSumsTimesAndPairsLabelsByPosition) {
    RecordingReporter r;
    XStPushReporter scope(&r, false);
    XCReporter::FlushBenchmark("never started", true);
    EXPECT_TRUE(r.entries.empty());

    XCReporter::StartBenchmark("load", "first");
    XCReporter::StopBenchmark("load");
    XCReporter::StartBenchmark("load", "second");
    XCReporter::StopBenchmark("load");
    XCReporter::StopBenchmark("unknown");  // ignored
    XCReporter::FlushBenchmark("load", false);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].kind, XIReporter::kMessage);
    EXPECT_EQ(r.entries[0].text.rfind("BENCHMARK load takes ", 0), 0u);
    EXPECT_NE(r.entries[0].text.find(" seconds in 2 calls"), std::string::npos);
    EXPECT_EQ(r.entries[1].text.rfind("      for first : ", 0), 0u);
    EXPECT_EQ(r.entries[2].text.rfind("      for second : ", 0), 0u);

    XCReporter::FlushBenchmark("load", true);  // still there, then removed
    XCReporter::FlushBenchmark("load", true);
    EXPECT_EQ(r.entries.size(), 6u);
}

TEST(Benchmarks, ElapsedTimesAddUp) {
    RecordingReporter r;
    XStPushReporter scope(&r, false);
    for (int i = 0; i < 2; ++i) {
        XCReporter::StartBenchmark("sleep", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XCReporter::StopBenchmark("sleep");
    }
    XCReporter::FlushBenchmark("sleep", true);
    ASSERT_EQ(r.entries.size(), 1u);  // no labels were given
    double seconds = 0;
    int calls = 0;
    ASSERT_EQ(sscanf(r.entries[0].text.c_str(), "BENCHMARK sleep takes %lf seconds in %d calls",
                     &seconds, &calls),
              2);
    EXPECT_EQ(calls, 2);
    EXPECT_GE(seconds, 0.099);
}

TEST(SystemError, ErrnoKindGivesNumberAndEnglishText) {
    int code = -1;
    errno = ENOENT;
    EXPECT_EQ(XCReporter::GetLastSystemErrorEnglish(XIReporter::kError, XCReporter::kErrno, &code),
              "ERRNO [2] :No such file or directory");
    EXPECT_EQ(code, 2);
    errno = ENOENT;
    EXPECT_EQ(XCReporter::GetLastSystemErrorEnglish(
                  XIReporter::kError, static_cast<XCReporter::SystemErrorType>(1), &code),
              "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(XCReporter::GetLastSystemErrorEnglish(
                  XIReporter::kError, static_cast<XCReporter::SystemErrorType>(1), nullptr),
              "");
}

namespace {
std::string thrownText(void (*raise)()) {
    try {
        raise();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<nothing raised>";
}
}  // namespace

TEST(KvThrowTest, EveryFormRaisesItsText) {
    const struct {
        void (*raise)();
        const char* text;
    } cases[] = {
        {[] { KvThrow::Signal("boom"); }, "boom"},
        {[] { KvThrow::Signal(nullptr); }, "exception"},
        {[] { KvThrow::SignalFmt("%d-%s", 4, "x"); }, "4-x"},
        {[] { KvThrow::SignalFalse("cond"); }, "cond (assertion failed)"},
        {[] { KvThrow::SignalFalse(static_cast<const char*>(nullptr)); },
         "exception (assertion failed)"},
        {[] { KvThrow::SignalNULL("ptr"); }, "ptr (pointer is NULL)"},
        {[] { KvThrow::SignalError(-5, "io"); }, "io (error #-5)"},
        {[] { KvThrow::SignalError(3, nullptr); }, "exception (error #3)"},
        {[] { KvThrow::FailedAssertion("a == b", "file.cpp", 12); },
         "file.cpp:12: failed assertion 'a == b'"},
        {[] { KvThrow::IfFalse(false, "value %d", 7); }, "value 7 (assertion failed)"},
        {[] { KvThrow::IfNULL(nullptr, "%s is null", "image"); },
         "image is null (pointer is NULL)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownText(c.raise), c.text);

    EXPECT_NO_THROW(KvThrow::IfFalse(true, "never"));
    int x = 0;
    EXPECT_NO_THROW(KvThrow::IfNULL(&x, "never"));
    EXPECT_NO_THROW(KvThrow::IfHeapCorrupted("ignored"));
}

TEST(KvThrowTest, LongFormattedTextIsCutAtItsBuffers) {
    const std::string longText(3000, 'y');
    try {
        KvThrow::IfFalse(false, "%s", longText.c_str());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(1023, 'y') + " (assertion failed)");
    }
}

namespace {
// Plays the owner destroying its guard twice. The calls are qualified (not
// virtual) and unchecked for the dynamic type: after the first destruction the
// storage no longer holds a live object, which is exactly what is being tested.
__attribute__((no_sanitize("vptr"))) std::vector<std::string> destroyTwice() {
    RecordingReporter r;
    XStPushReporter scope(&r, false);
    alignas(XCMine) unsigned char storage[sizeof(XCMine)];
    XCMine* mine = new (storage) XCMine();
    mine->CheckMine();
    mine->XCMine::~XCMine();
    std::vector<std::string> seen;
    try {
        mine->XCMine::CheckMine();
    } catch (const std::runtime_error& e) {
        seen.push_back(e.what());
    }
    mine->XCMine::~XCMine();
    for (const auto& entry : r.entries)
        seen.push_back((entry.kind == XIReporter::kError ? "error: " : "other: ") + entry.text);
    return seen;
}
}  // namespace

TEST(Mine, DetectsDoubleDeletionAndUseAfterDestruction) {
    const std::vector<std::string> expected = {
        "XCMine::CheckMine - Owner object is destroyed (assertion failed)",
        "error: XCMine::~XCMine - Double deletion detected"};
    EXPECT_EQ(destroyTwice(), expected);
}

TEST(ThreadData, EachThreadSeesItsOwnValue) {
    TThreadData<int*> data;
    int a = 1, b = 2;
    EXPECT_EQ(data.GetValue(), nullptr);
    data.SetValue(&a);
    std::thread([&] {
        EXPECT_EQ(data.GetValue(), nullptr);
        data.SetValue(&b);
        EXPECT_EQ(data.GetValue(), &b);
    }).join();
    EXPECT_EQ(data.GetValue(), &a);
}

namespace {
class LineSink : public QRX::qrx_log {
public:
    void output(const char* line) const override { lines.push_back(line); }
    mutable std::vector<std::string> lines;
};
std::vector<std::string> gLoggedLines;
}  // namespace

TEST(QrxLog, PrefixesBySeverityAndQuotesTheContext) {
    LineSink sink;
    sink.log(QRX::qrx_log::error, "loader", "bad %s", "header");
    sink.log(QRX::qrx_log::warning, nullptr, "w");
    sink.log(QRX::qrx_log::debug, nullptr, "d");
    sink.log(QRX::qrx_log::message, "c", "m");
    sink.log(QRX::qrx_log::plain, nullptr, "p");
    const std::vector<std::string> expected = {"ERROR: 'loader' : bad header", "WARNING: w",
                                               "DEBUG: d", "MESSAGE: 'c' : m", "p"};
    EXPECT_EQ(sink.lines, expected);
}

TEST(QrxLog, GlobalCallbackReceivesFormattedTextOnlyWhenSet) {
    QRX::qrx_loggin::_fun = nullptr;
    QRX::qrx_loggin::add_log("dropped %d", 1);
    QRX::qrx_loggin::_fun = [](const char* text) { gLoggedLines.push_back(text); };
    QRX::qrx_loggin::add_log("kept %d", 2);
    QRX::qrx_loggin::_fun = nullptr;
    EXPECT_EQ(gLoggedLines, std::vector<std::string>{"kept 2"});
}

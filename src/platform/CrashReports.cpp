#include "platform/CrashReports.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/UserFolders.h"

namespace platform {

namespace {

// Everything the handler needs is prepared at installation: it may only use
// async-signal-safe calls and must not allocate.
char gFolder[2048];
char gName[256];
char gVersion[128];
long gUtcOffset = 0;
char gAltStack[64 * 1024];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A small fixed buffer that appends text and numbers without allocating.
struct Line {
    char text[2400];
    size_t length = 0;
    void add(const char* s) {
        while (*s && length + 1 < sizeof text)
            text[length++] = *s++;
        text[length] = '\0';
    }
    void addNumber(long long value, int width = 0) {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        if (negative) add("-");
        char reversed[25];
        for (int i = 0; i < n; ++i)
            reversed[i] = digits[n - 1 - i];
        reversed[n] = '\0';
        add(reversed);
    }
};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(long long days, long long& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// Appends YYYY-MM-DD<sep>HH<colon>MM<colon>SS of the local time.
void addTime(Line& line, long long when, long offset, const char* dateTimeSeparator,
             const char* timeSeparator) {
    const long long local = when + offset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    long long year;
    int month, day;
    civilFromDays(days, year, month, day);
    line.addNumber(year, 4);
    line.add("-");
    line.addNumber(month, 2);
    line.add("-");
    line.addNumber(day, 2);
    line.add(dateTimeSeparator);
    line.addNumber(seconds / 3600, 2);
    line.add(timeSeparator);
    line.addNumber(seconds / 60 % 60, 2);
    line.add(timeSeparator);
    line.addNumber(seconds % 60, 2);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void onFatalSignal(int sig) {
    const int savedErrno = errno;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);

    Line path;
    path.add(gFolder);
    path.add("/");
    path.add(gName);
    path.add("_");
    addTime(path, now.tv_sec, gUtcOffset, "-", "");
    path.add(".crash");

    const int fd = open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Line head;
        head.add("Application: ");
        head.add(gName);
        head.add("\nVersion: ");
        head.add(gVersion);
        head.add("\nProcess: ");
        head.addNumber(getpid());
        head.add("\nSignal: ");
        head.addNumber(sig);
        head.add(" (");
        head.add(signalName(sig));
        head.add(")\nTime: ");
        addTime(head, now.tv_sec, gUtcOffset, " ", ":");
        head.add("\n\nBacktrace:\n");
        writeAll(fd, head.text, head.length);
        void* frames[128];
        const int count = backtrace(frames, 128);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // Die as the process would have without the handler.
    signal(sig, SIG_DFL);
    errno = savedErrno;
    raise(sig);
}

bool copyInto(char* out, size_t size, const std::string& text) {
    if (text.size() + 1 > size) return false;
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

std::string crashReportName(const std::string& applicationName, long long when,
                            long utcOffsetSeconds) {
    Line line;
    line.add(applicationName.c_str());
    line.add("_");
    addTime(line, when, utcOffsetSeconds, "-", "");
    line.add(".crash");
    return line.text;
}

bool installCrashReporter(const std::string& folder, const std::string& applicationName,
                          const std::string& version) {
    if (folder.empty() || applicationName.empty() || applicationName.find('/') != std::string::npos)
        return false;
    if (!copyInto(gFolder, sizeof gFolder, folder) ||
        !copyInto(gName, sizeof gName, applicationName) ||
        !copyInto(gVersion, sizeof gVersion, version.substr(0, sizeof gVersion - 1)))
        return false;
    if (!createDirectoryWithIntermediates(folder, nullptr)) return false;

    const time_t now = time(nullptr);
    struct tm local;
    gUtcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // The first backtrace loads the unwinder; do it now, not inside the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    // A stack of its own, so that a stack overflow can still be reported.
    stack_t stack = {};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
    return true;
}

}  // namespace platform

#include "platform/CrashReports.h"

#include <dirent.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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
// Reports of one second beyond this many are not written.
const int kMaxSuffix = 1000;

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

    // A report never replaces another: a second crash in the same second
    // gets the next free numeric suffix.
    Line path;
    path.add(gFolder);
    path.add("/");
    path.add(gName);
    path.add("_");
    addTime(path, now.tv_sec, gUtcOffset, "-", "");
    const size_t stem = path.length;
    int fd = -1;
    for (int suffix = 0; suffix < kMaxSuffix && fd < 0; ++suffix) {
        path.length = stem;
        path.text[stem] = '\0';
        if (suffix > 0) {
            path.add("_");
            path.addNumber(suffix);
        }
        path.add(".crash");
        fd = open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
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

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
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

bool isCrashReportName(std::string_view name, std::string_view applicationName) {
    // <applicationName>_YYYY-MM-DD-HHMMSS[_N].crash
    const std::string_view extension = ".crash";
    if (name.size() < applicationName.size() + 1 + 17 + extension.size() ||
        name.substr(0, applicationName.size()) != applicationName ||
        name[applicationName.size()] != '_' ||
        name.substr(name.size() - extension.size()) != extension)
        return false;
    std::string_view rest = name.substr(applicationName.size() + 1);
    rest.remove_suffix(extension.size());
    const std::string_view stamp = rest.substr(0, 17);
    for (size_t i = 0; i < stamp.size(); ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? stamp[i] != '-' : !isDigits(stamp.substr(i, 1))) return false;
    }
    rest.remove_prefix(17);
    return rest.empty() || (rest[0] == '_' && isDigits(rest.substr(1)));
}

int pruneCrashReports(const std::string& folder, const std::string& applicationName, size_t keep) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const int fd = dirfd(dir);
    struct Report {
        std::string name;
        struct timespec modified;
    };
    std::vector<Report> reports;
    while (dirent* entry = readdir(dir)) {
        if (!isCrashReportName(entry->d_name, applicationName)) continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            reports.push_back({entry->d_name, st.st_mtim});
    }
    // Newest first; the name decides between equal times.
    std::sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec)
            return a.modified.tv_nsec > b.modified.tv_nsec;
        return a.name > b.name;
    });
    int removed = 0;
    for (size_t i = keep; i < reports.size(); ++i)
        if (unlinkat(fd, reports[i].name.c_str(), 0) == 0) ++removed;
    closedir(dir);
    return removed;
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
    pruneCrashReports(folder, applicationName, kKeptCrashReports);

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

#include "platform/CrashReports.h"

#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/ThreadStacks.h"
#include "platform/UserFolders.h"

namespace platform {

namespace {

// Everything the handler needs is prepared at installation: it may only use
// async-signal-safe calls and must not allocate.
char gFolder[2048];
char gName[256];
char gVersion[128];
char gLog[2048];
char gLogTail[4096];
long gUtcOffset = 0;
char gAltStack[64 * 1024];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Reports of one second beyond this many are not written.
const int kMaxSuffix = 1000;
// How long a report waits for the other threads to record their stacks.
const int kThreadAnswerMilliseconds = 300;
std::atomic<bool> gInstalled{false};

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
        const bool negative = value < 0;
        if (negative) add("-");
        addDigits(negative ? 0ull - static_cast<unsigned long long>(value)
                           : static_cast<unsigned long long>(value),
                  10, width);
    }
    // "0x" (when `prefix`) and at least `width` lower-case hexadecimal digits.
    void addHex(uint64_t value, int width = 16, bool prefix = true) {
        if (prefix) add("0x");
        addDigits(value, 16, width);
    }
    // `value` in `base` (at most 16), with leading zeros up to `width` digits.
    void addDigits(unsigned long long value, unsigned base, int width) {
        char digits[65];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && n < 64);
        while (n < width && n < 64)
            digits[n++] = '0';
        char reversed[65];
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

// The name of a signal's si_code, or "" when it is not one we know.
const char* codeName(int sig, int code) {
    if (code == SI_USER) return "SI_USER";
    if (code == SI_TKILL) return "SI_TKILL";
    if (code == SI_QUEUE) return "SI_QUEUE";
    switch (sig) {
        case SIGSEGV:
            return code == SEGV_MAPERR ? "SEGV_MAPERR" : code == SEGV_ACCERR ? "SEGV_ACCERR" : "";
        case SIGBUS:
            return code == BUS_ADRALN   ? "BUS_ADRALN"
                   : code == BUS_ADRERR ? "BUS_ADRERR"
                   : code == BUS_OBJERR ? "BUS_OBJERR"
                                        : "";
        case SIGFPE:
            return code == FPE_INTDIV   ? "FPE_INTDIV"
                   : code == FPE_INTOVF ? "FPE_INTOVF"
                   : code == FPE_FLTDIV ? "FPE_FLTDIV"
                   : code == FPE_FLTINV ? "FPE_FLTINV"
                                        : "";
        case SIGILL:
            return code == ILL_ILLOPC ? "ILL_ILLOPC" : code == ILL_PRVOPC ? "ILL_PRVOPC" : "";
        default:
            return "";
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

void writeText(int fd, const char* text) {
    writeAll(fd, text, strlen(text));
}

void writeLine(int fd, const Line& line) {
    writeAll(fd, line.text, line.length);
}

// The loaded binaries, gathered outside the handler. Two tables: a refresh
// fills the one the handler does not read and then switches to it.
struct Binary {
    char path[512];
    uintptr_t bias;        // load address minus the file's addresses
    uintptr_t start, end;  // the loaded segments
    unsigned char buildId[64];
    size_t buildIdLength;
};
struct BinaryTable {
    Binary binaries[kMaxCrashBinaries];
    size_t count;
};
BinaryTable gBinaryTables[2];
std::atomic<int> gCurrentTable{0};
char gExecutable[512];

// Copies the GNU build id note of a loaded binary, if it has one.
void readBuildId(const dl_phdr_info* info, Binary& binary) {
    binary.buildIdLength = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) continue;
        const char* note = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        const char* const noteEnd = note + header.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= noteEnd) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const char* name = note + sizeof(ElfW(Nhdr));
            const char* desc = name + ((nhdr->n_namesz + 3) & ~3u);
            const char* next = desc + ((nhdr->n_descsz + 3) & ~3u);
            if (next > noteEnd) break;
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 &&
                memcmp(name, "GNU", 4) == 0 && nhdr->n_descsz <= sizeof binary.buildId) {
                memcpy(binary.buildId, desc, nhdr->n_descsz);
                binary.buildIdLength = nhdr->n_descsz;
                return;
            }
            note = next;
        }
    }
}

int addBinary(dl_phdr_info* info, size_t, void* data) {
    auto* table = static_cast<BinaryTable*>(data);
    if (table->count >= kMaxCrashBinaries) return 1;
    Binary& binary = table->binaries[table->count];
    const char* path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : nullptr;
    // The program itself comes first and without a name.
    if (!path && table->count == 0) path = gExecutable;
    if (!path || !*path) return 0;
    size_t length = strlen(path);
    if (length >= sizeof binary.path) return 0;
    memcpy(binary.path, path, length + 1);
    binary.bias = info->dlpi_addr;
    binary.start = UINTPTR_MAX;
    binary.end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        binary.start = std::min<uintptr_t>(binary.start, info->dlpi_addr + header.p_vaddr);
        binary.end =
            std::max<uintptr_t>(binary.end, info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    if (binary.start >= binary.end) return 0;
    readBuildId(info, binary);
    ++table->count;
    return 0;
}

const Binary* binaryAt(const BinaryTable& table, uintptr_t address) {
    for (size_t i = 0; i < table.count; ++i)
        if (address >= table.binaries[i].start && address < table.binaries[i].end)
            return &table.binaries[i];
    return nullptr;
}

// One frame: "#<n> 0x<address> <binary> + 0x<address in the binary's file>".
void writeFrame(int fd, const BinaryTable& table, int index, uintptr_t address) {
    Line line;
    line.add("#");
    line.addNumber(index);
    line.add(" ");
    line.addHex(address);
    if (const Binary* binary = binaryAt(table, address)) {
        line.add(" ");
        line.add(binary->path);
        line.add(" + ");
        line.addHex(address - binary->bias, 1);
    }
    line.add("\n");
    writeLine(fd, line);
}

void writeRegisters(int fd, const void* context) {
    if (!context) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    Line line;
    line.add("\nRegisters:\n");
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {{"rax", REG_RAX}, {"rbx", REG_RBX},   {"rcx", REG_RCX}, {"rdx", REG_RDX},
                      {"rsi", REG_RSI}, {"rdi", REG_RDI},   {"rbp", REG_RBP}, {"rsp", REG_RSP},
                      {"r8", REG_R8},   {"r9", REG_R9},     {"r10", REG_R10}, {"r11", REG_R11},
                      {"r12", REG_R12}, {"r13", REG_R13},   {"r14", REG_R14}, {"r15", REG_R15},
                      {"rip", REG_RIP}, {"eflags", REG_EFL}};
    int column = 0;
    for (const auto& r : kRegisters) {
        line.add(r.name);
        line.add(": ");
        line.addHex(static_cast<uint64_t>(uc->uc_mcontext.gregs[r.index]));
        line.add(++column % 4 == 0 ? "\n" : "  ");
    }
    if (column % 4) line.add("\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        line.add("x");
        line.addNumber(i);
        line.add(": ");
        line.addHex(uc->uc_mcontext.regs[i]);
        line.add(i % 4 == 3 ? "\n" : "  ");
    }
    line.add("sp: ");
    line.addHex(uc->uc_mcontext.sp);
    line.add("  pc: ");
    line.addHex(uc->uc_mcontext.pc);
    line.add("\n");
#else
    line.add("(not recorded on this processor)\n");
#endif
    writeLine(fd, line);
}

// One thread's frames, each with its binary.
void writeFrames(int fd, const BinaryTable& table, const uintptr_t* frames, int count) {
    for (int i = 0; i < count; ++i)
        writeFrame(fd, table, i, frames[i]);
}

// The other threads: every one the capture reached with its stack, then any
// it could not reach (the table full, or born since) by name alone.
struct ThreadsContext {
    int fd;
    const BinaryTable* table;
    pid_t self;
    pid_t listed[Korvel::kMaxRegisteredThreads];
    int listedCount;
};

void writeThreadHeader(int fd, pid_t tid, const char* name, const char* note,
                       bool markMain = true) {
    Line line;
    line.add("\nThread ");
    line.addNumber(tid);
    line.add(" \"");
    line.add(name);
    line.add("\"");
    if (markMain && tid == getpid()) line.add(" (main)");
    line.add(note);
    line.add("\n");
    writeLine(fd, line);
}

void writeCapturedThread(const Korvel::ThreadStack& stack, void* data) {
    auto* context = static_cast<ThreadsContext*>(data);
    if (context->listedCount < Korvel::kMaxRegisteredThreads)
        context->listed[context->listedCount++] = stack.tid;
    writeThreadHeader(context->fd, stack.tid, stack.name,
                      stack.answered ? ":" : " (no stack: it did not answer in time)");
    if (stack.answered) writeFrames(context->fd, *context->table, stack.frames, stack.frameCount);
}

void writeUnregisteredThread(pid_t tid, void* data) {
    const auto* context = static_cast<const ThreadsContext*>(data);
    if (tid == context->self) return;
    for (int i = 0; i < context->listedCount; ++i)
        if (context->listed[i] == tid) return;
    char name[16];
    Korvel::ReadThreadName(tid, name);
    writeThreadHeader(context->fd, tid, name, " (no stack: not reached)");
}

void writeOtherThreads(int fd, const BinaryTable& table, pid_t self) {
    ThreadsContext context = {fd, &table, self, {}, 0};
    if (!Korvel::CaptureThreadStacks(kThreadAnswerMilliseconds, writeCapturedThread, &context))
        writeText(fd, "\n(the other threads' stacks could not be taken)\n");
    Korvel::ForEachThread(writeUnregisteredThread, &context);
}

void writeBinaries(int fd, const BinaryTable& table) {
    writeAll(fd, "\nBinaries:\n", 11);
    for (size_t i = 0; i < table.count; ++i) {
        const Binary& binary = table.binaries[i];
        Line line;
        line.addHex(binary.start);
        line.add(" - ");
        line.addHex(binary.end);
        line.add(" ");
        line.add(binary.path);
        line.add(" build-id ");
        if (binary.buildIdLength == 0) line.add("none");
        for (size_t b = 0; b < binary.buildIdLength; ++b)
            line.addHex(binary.buildId[b], 2, false);
        line.add("\n");
        writeLine(fd, line);
    }
}

// The end of the application log: its last lines, whole ones only.
void writeLogTail(int fd) {
    if (!*gLog) return;
    const int log = open(gLog, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (log < 0) return;
    struct stat st;
    if (fstat(log, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t from = st.st_size > static_cast<off_t>(sizeof gLogTail)
                               ? st.st_size - static_cast<off_t>(sizeof gLogTail)
                               : 0;
        const ssize_t n = pread(log, gLogTail, sizeof gLogTail, from);
        if (n > 0) {
            size_t begin = 0;
            if (from > 0) {
                while (begin < static_cast<size_t>(n) && gLogTail[begin] != '\n')
                    ++begin;
                ++begin;
            }
            const char title[] = "\nApplication log (last lines):\n";
            writeAll(fd, title, sizeof title - 1);
            if (begin < static_cast<size_t>(n))
                writeAll(fd, gLogTail + begin, static_cast<size_t>(n) - begin);
            if (gLogTail[n - 1] != '\n') writeAll(fd, "\n", 1);
        }
    }
    close(log);
}

// The thread writing a report, 0 when none is.
std::atomic<pid_t> gReportingThread{0};

// Ends the process with `sig` as it would have ended without the handler.
[[noreturn]] void dieWith(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // A signal that the return re-raises (a fault) ends the process there;
    // one that did not, ends it here.
    _exit(128 + sig);
}

// Creates a new report file <folder>/<name>_<stamp>[_<n>]<extension> for a
// report made at `now`; -1 when none can be made.
int openReport(time_t now, const char* extension) {
    // A report never replaces another: a second one in the same second gets
    // the next free numeric suffix.
    Line path;
    path.add(gFolder);
    path.add("/");
    path.add(gName);
    path.add("_");
    addTime(path, now, gUtcOffset, "-", "");
    const size_t stem = path.length;
    int fd = -1;
    for (int suffix = 0; suffix < kMaxSuffix && fd < 0; ++suffix) {
        path.length = stem;
        path.text[stem] = '\0';
        if (suffix > 0) {
            path.add("_");
            path.addNumber(suffix);
        }
        path.add(extension);
        fd = open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// The first lines of a report: the application, its version and process.
void writeHead(int fd) {
    Line head;
    head.add("Application: ");
    head.add(gName);
    head.add("\nVersion: ");
    head.add(gVersion);
    head.add("\nProcess: ");
    head.addNumber(getpid());
    head.add("\n");
    writeLine(fd, head);
}

void writeTime(int fd, time_t now) {
    Line line;
    line.add("Time: ");
    addTime(line, now, gUtcOffset, " ", ":");
    line.add("\n");
    writeLine(fd, line);
}

void onFatalSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t expected = 0;
    if (!gReportingThread.compare_exchange_strong(expected, self)) {
        // A fault while this thread writes its report ends the process the
        // default way; one in another thread waits for the report to be
        // written, then ends the process with its own signal.
        if (expected != self) {
            for (int i = 0; i < 100 && gReportingThread.load() != 0; ++i) {
                const struct timespec pause = {0, 100 * 1000 * 1000};
                nanosleep(&pause, nullptr);
            }
        }
        dieWith(sig);
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int fd = openReport(now.tv_sec, ".crash");
    if (fd >= 0) {
        writeHead(fd);
        Line head;
        head.add("Signal: ");
        head.addNumber(sig);
        head.add(" (");
        head.add(signalName(sig));
        head.add(")");
        if (info) {
            head.add("\nCode: ");
            head.addNumber(info->si_code);
            if (*codeName(sig, info->si_code)) {
                head.add(" (");
                head.add(codeName(sig, info->si_code));
                head.add(")");
            }
            if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) {
                head.add("\nFault address: ");
                head.addHex(reinterpret_cast<uintptr_t>(info->si_addr), 1);
            } else if (info->si_code <= 0) {
                head.add("\nSent by process: ");
                head.addNumber(info->si_pid);
            }
        }
        head.add("\n");
        writeLine(fd, head);
        writeTime(fd, now.tv_sec);
        writeRegisters(fd, context);

        const BinaryTable& table = gBinaryTables[gCurrentTable.load()];
        char threadName[17] = "";
        prctl(PR_GET_NAME, threadName, 0, 0, 0);
        writeThreadHeader(fd, self, threadName, " (crashed):", false);
        uintptr_t frames[kMaxCrashFrames];
        writeFrames(fd, table, frames, Korvel::RecordOwnStack(context, frames, kMaxCrashFrames));
        writeOtherThreads(fd, table, self);
        writeBinaries(fd, table);
        writeLogTail(fd);
        close(fd);
    }
    errno = savedErrno;
    dieWith(sig);
}

void writeHangTo(int fd, double seconds, time_t now) {
    writeHead(fd);
    Line line;
    line.add("Hang: the main loop has not turned for ");
    line.addNumber(static_cast<long long>(seconds));
    line.add(" s\n");
    writeLine(fd, line);
    writeTime(fd, now);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    char threadName[17] = "";
    prctl(PR_GET_NAME, threadName, 0, 0, 0);
    writeThreadHeader(fd, self, threadName, " (writing this report)");
    const BinaryTable& table = gBinaryTables[gCurrentTable.load()];
    writeOtherThreads(fd, table, self);
    writeBinaries(fd, table);
    writeLogTail(fd);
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
    const auto endsWith = [name](std::string_view extension) {
        return name.size() >= extension.size() &&
               name.substr(name.size() - extension.size()) == extension;
    };
    if (!endsWith(".crash") && !endsWith(".hang")) return false;
    if (name.size() < applicationName.size() + 1 + 17 + 5 ||
        name.substr(0, applicationName.size()) != applicationName ||
        name[applicationName.size()] != '_')
        return false;
    std::string_view rest = name.substr(applicationName.size() + 1);
    rest.remove_suffix(name.size() - name.rfind('.'));
    if (rest.size() < 17) return false;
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

void refreshCrashBinaries() {
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    if (busy.test_and_set()) return;
    BinaryTable& table = gBinaryTables[1 - gCurrentTable.load()];
    table.count = 0;
    dl_iterate_phdr(addBinary, &table);
    gCurrentTable.store(1 - gCurrentTable.load());
    busy.clear();
}

bool installCrashReporter(const std::string& folder, const std::string& applicationName,
                          const std::string& version, const std::string& logPath) {
    if (folder.empty() || applicationName.empty() || applicationName.find('/') != std::string::npos)
        return false;
    if (!copyInto(gFolder, sizeof gFolder, folder) ||
        !copyInto(gName, sizeof gName, applicationName) ||
        !copyInto(gVersion, sizeof gVersion, version.substr(0, sizeof gVersion - 1)) ||
        !copyInto(gLog, sizeof gLog, logPath))
        return false;
    if (!createDirectoryWithIntermediates(folder, nullptr)) return false;
    pruneCrashReports(folder, applicationName, kKeptCrashReports);

    const time_t now = time(nullptr);
    struct tm local;
    gUtcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    const ssize_t length = readlink("/proc/self/exe", gExecutable, sizeof gExecutable - 1);
    gExecutable[length > 0 ? length : 0] = '\0';
    refreshCrashBinaries();

    // The first backtrace loads the unwinder; do it now, not inside the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    // The main thread's stack is taken with the others'.
    Korvel::RegisterThreadStack();

    // A stack of its own, so that a stack overflow can still be reported.
    stack_t stack = {};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
    gInstalled.store(true);
    return true;
}

bool crashReporterInstalled() {
    return gInstalled.load();
}

bool writeHangReport(double seconds) {
    if (!gInstalled.load()) return false;
    const time_t now = time(nullptr);
    const int fd = openReport(now, ".hang");
    if (fd < 0) return false;
    writeHangTo(fd, seconds, now);
    return close(fd) == 0;
}

}  // namespace platform

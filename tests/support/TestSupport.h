// Small helpers shared by the test suites: a temporary folder that cleans up
// after itself, whole-file reading and writing, standard-stream capture and
// running programs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with all its
// content (links removed, never followed) when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder path, without a trailing "/".
    const std::string& path() const { return mPath; }
    // path() + "/" + name.
    std::string file(std::string_view name) const;

private:
    std::string mPath;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);
bool exists(const std::string& path);

// Redirects one of the process's standard streams (file descriptor 1 or 2)
// into a temporary file while alive; text() flushes and returns what was
// written so far.
class CaptureOutput {
public:
    explicit CaptureOutput(int fd);
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    std::string text();

private:
    void flush();
    int mFd;
    int mSaved = -1;
    std::string mFile;
};

struct CaptureStdout : CaptureOutput {
    CaptureStdout() : CaptureOutput(1) {}
};
// Standard error is where the platform log goes.
struct CaptureStderr : CaptureOutput {
    CaptureStderr() : CaptureOutput(2) {}
};

// What a program run by runProgram did: its exit status (128 + signal number
// when a signal ended it, -1 when it could not start) and its two outputs.
struct ProgramResult {
    int status = -1;
    std::string out, err;
};
// Runs `program` with `args` (without the program name), standard input from
// /dev/null, standard output and error through files in `scratchFolder`.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder);

// Runs `body` in a forked child, which ends with body's answer as its exit
// status (91 when it throws). Answers the child's pid, or -1.
pid_t startChild(const std::function<int()>& body);
// Waits for a child: its exit status, 100 + the signal number that ended it,
// or -1 when it cannot be waited for.
int exitStatusOf(pid_t pid);

// The running program's own path.
std::string selfExecutable();
// `program` found in PATH, or none.
std::optional<std::string> findInPath(const std::string& program);

// Runs this test program again on a fresh X server (xvfb-run, screen `screen`
// such as "1024x768x24"), with only the tests of `gtestFilter`, the extra
// environment entries "NAME=value", and QT_QPA_PLATFORM=xcb; cut off after
// two minutes. Answers the child's wait status, or none when xvfb-run or
// timeout is not installed (the caller skips).
std::optional<int> runSelfUnderXvfb(const std::string& gtestFilter, const std::string& screen,
                                    const std::vector<std::string>& extraEnvironment);
// A folder beside the test program for pictures kept as test artefacts.
std::string artifactsFolder();

}  // namespace testsupport

// Small helpers shared by the test suites: a temporary folder that cleans up
// after itself, whole-file reading and writing, and standard-output capture.
#pragma once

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

// Redirects the process's standard output (file descriptor 1) into a buffer
// while alive; text() flushes and returns what was written so far.
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;
    std::string text();

private:
    void restore();
    int mSaved = -1;
    std::string mFile;
    bool mRestored = false;
};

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

// Small helpers shared by the test suites: a temporary folder that cleans up
// after itself, whole-file reading and writing, and standard-output capture.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace testsupport

#include "TestSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvel_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back write access first, so that read-only sub-folders made by a test go too.
    for (auto it = fs::recursive_directory_iterator(mPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(mPath, ec);
}

std::string TempDir::file(std::string_view name) const { return mPath + "/" + std::string(name); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

CaptureStdout::CaptureStdout() {
    fflush(stdout);
    char name[] = "/tmp/korvel_stdout_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    mFile = name;
    mSaved = dup(1);
    dup2(fd, 1);
    close(fd);
}

CaptureStdout::~CaptureStdout() {
    restore();
    unlink(mFile.c_str());
}

void CaptureStdout::restore() {
    if (mRestored) return;
    fflush(stdout);
    dup2(mSaved, 1);
    close(mSaved);
    mRestored = true;
}

std::string CaptureStdout::text() {
    fflush(stdout);
    return readFile(mFile);
}

}  // namespace testsupport

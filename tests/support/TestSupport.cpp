/*
 * Implements the shared test helpers on plain POSIX calls. TempDir makes a unique folder with
 * mkdtemp and deletes it recursively; readFile and writeFile move whole files through streams.
 * CaptureOutput swaps a standard descriptor for a temporary file with dup and dup2 and restores it
 * on destruction, so nested captures of the same descriptor must end in reverse order. runProgram
 * and runSelfUnderXvfb start programs with posix_spawn and wait for them, while startChild forks a
 * copy of the test process that exitStatusOf later reaps.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// posix_spawn takes the environment explicitly; runProgram passes it unchanged, and
// runSelfUnderXvfb copies and filters it.
extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp overwrites the trailing six X's in place, so the pattern must sit in a writable
    // buffer, which std::string::data() gives since C++17.
    std::string pattern = (fs::temp_directory_path() / "korvel_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep the destructor from throwing; a failure only leaves files
    // behind.
    std::error_code ec;
    // Give back write access first, so that read-only sub-folders made by a test go too.
    for (auto it = fs::recursive_directory_iterator(mPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Directory symlinks are skipped so that the modes of targets outside the folder are never
        // changed; adding owner_all lets remove_all enter folders a test made read-only or
        // unsearchable.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(mPath, ec);
}

std::string TempDir::file(std::string_view name) const {
    return mPath + "/" + std::string(name);
}

std::string readFile(const std::string& path) {
    // A missing or unreadable file yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, std::string_view content) {
    // trunc discards earlier content; write failures are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool exists(const std::string& path) {
    // access follows symlinks, so a dangling link counts as absent.
    return access(path.c_str(), F_OK) == 0;
}

CaptureOutput::CaptureOutput(int fd) : mFd(fd) {
    // Flushing first sends text that stdio buffered before the swap to the old destination instead
    // of into the capture.
    flush();
    char name[] = "/tmp/korvel_output_XXXXXX";
    const int file = mkstemp(name);
    if (file < 0) throw std::runtime_error("mkstemp failed");
    mFile = name;
    // mSaved keeps the original destination for the destructor; after dup2 the descriptor holds
    // the file, so mkstemp's own descriptor can be closed.
    mSaved = dup(fd);
    dup2(file, fd);
    close(file);
}

CaptureOutput::~CaptureOutput() {
    // Flushing before restoring puts the last buffered text into the file, which is then unlinked,
    // so text() cannot be called afterwards.
    flush();
    dup2(mSaved, mFd);
    close(mSaved);
    unlink(mFile.c_str());
}

void CaptureOutput::flush() {
    // Only descriptor 1 maps to stdout; any other value flushes stderr.
    fflush(mFd == 1 ? stdout : stderr);
}

std::string CaptureOutput::text() {
    flush();
    return readFile(mFile);
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder) {
    // Fixed names, so two runs that share a scratch folder overwrite each other's outputs.
    const std::string out = scratchFolder + "/.program-out", err = scratchFolder + "/.program-err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before exec: standard input reads /dev/null so the program
    // never waits for input, and both outputs are truncated on each run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn does not search PATH, so `program` must be a path; it also serves as argv[0].
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProgramResult result;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Retrying on EINTR keeps a signal delivered to the test process from losing the child's
        // status.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by signal 9, for instance, reports 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(out);
    result.err = readFile(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return result;
}

pid_t startChild(const std::function<int()>& body) {
    // The child is a full copy of the test process; _exit skips static destructors and does not
    // flush stdio, so buffered parent output is not written twice.
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 90;
        try {
            status = body();
        } catch (...) {
            // An exception cannot cross the fork back to the parent, so it becomes status 91.
            status = 91;
        }
        _exit(status);
    }
    return pid;
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // Signal deaths use an offset of 100 rather than runProgram's 128; a segmentation fault (11),
    // for instance, gives 111.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::string selfExecutable() {
    char exe[4096];
    // readlink writes no terminator, so the string is built from n; on failure the result is
    // empty.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> findInPath(const std::string& program) {
    const char* path = getenv("PATH");
    // With PATH unset no folder is tried. An empty entry means the current folder, so
    // "/usr/bin::/bin" tries "./program" second.
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string artifactsFolder() {
    const std::string exe = selfExecutable();
    // mkdir's result is ignored, so an existing folder is fine; an empty executable path gives
    // "/artifacts".
    const std::string folder = exe.substr(0, exe.rfind('/')) + "/artifacts";
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::optional<int> runSelfUnderXvfb(const std::string& gtestFilter, const std::string& screen,
                                    const std::vector<std::string>& extraEnvironment) {
    const std::optional<std::string> xvfbRun = findInPath("xvfb-run");
    const std::optional<std::string> timeout = findInPath("timeout");
    if (!xvfbRun || !timeout) return std::nullopt;
    // timeout sends TERM after 120 seconds and KILL 10 seconds later; xvfb-run -a picks a free
    // display, and -s passes the screen setting to the server.
    std::vector<std::string> args = {*timeout,
                                     "-k",
                                     "10",
                                     "120",
                                     *xvfbRun,
                                     "-a",
                                     "-s",
                                     "-screen 0 " + screen,
                                     selfExecutable(),
                                     "--gtest_filter=" + gtestFilter};
    std::vector<std::string> env;
    // rfind at position 0 is a prefix test; dropping any inherited QT_QPA_PLATFORM leaves the
    // appended xcb entry as the only one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> argv, envp;
    // argv and envp point into the buffers of args and env, which must outlive the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // A spawn or wait failure gives -1 inside the optional, unlike nullopt, which means the tools
    // are missing; otherwise the raw wait status is returned for the caller to decode.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

}  // namespace testsupport

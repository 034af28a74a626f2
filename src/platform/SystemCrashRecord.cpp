#include "platform/SystemCrashRecord.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

extern char** environ;

namespace platform {

namespace {

long long monotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::string systemCrashRecord(const std::string& executable, long long since,
                              int timeoutMilliseconds, size_t maxBytes) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string sinceOption = "--since=@" + std::to_string(since);
    std::vector<std::string> arguments = {"coredumpctl", "info",      "--no-pager",
                                          "-1",          sinceOption, executable};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned =
        posix_spawnp(&child, "coredumpctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return {};  // not installed
    }

    std::string record;
    bool complete = false;
    const long long deadline = monotonicMilliseconds() + timeoutMilliseconds;
    for (;;) {
        const long long left = deadline - monotonicMilliseconds();
        if (left <= 0) break;
        struct pollfd wait = {output[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        if (record.size() < maxBytes)
            record.append(buffer, std::min(static_cast<size_t>(n), maxBytes - record.size()));
    }
    close(output[0]);
    // Its output ended: it is given until the deadline to exit too.
    int status = 0;
    pid_t ended = 0;
    while (complete && (ended = waitpid(child, &status, WNOHANG)) == 0 &&
           monotonicMilliseconds() < deadline) {
        const struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (ended != child) {
        complete = false;
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return record;
}

}  // namespace platform

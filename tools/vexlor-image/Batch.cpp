#include "Batch.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/CommandLine.h"
#include "foundation/AtomicFile.h"

namespace vexlorimage {

namespace {

constexpr const char* kProgram = "vexlor-image";

// Messages of the job running in a worker, or null outside one.
std::string* gCapture = nullptr;
using vexlortools::ClearProgress;

std::string Clock(double seconds) {
    const long total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

class Progress {
public:
    Progress(bool shown, size_t total)
        : mShown(shown), mTotal(total), mStart(std::chrono::steady_clock::now()) {}

    void Show(size_t done) {
        if (!mShown) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
        std::string line = std::to_string(done) + "/" + std::to_string(mTotal) + " files, " +
                           Clock(elapsed) + " elapsed";
        if (done > 0 && done < mTotal)
            line += ", " + Clock(elapsed / done * (mTotal - done)) + " remaining";
        vexlortools::ShowProgress(line);
    }
    void End() {
        if (mShown) ClearProgress();
    }

private:
    bool mShown;
    size_t mTotal;
    std::chrono::steady_clock::time_point mStart;
};

// Records a worker sends up its pipe: 'S' index (a job starts), 'D' index,
// success byte, length and the job's messages.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;  // bytes read but not yet a whole record
    std::optional<uint64_t> running;
};

[[noreturn]] void WorkerMain(int fd, std::atomic<uint64_t>& next, size_t count,
                             const std::function<bool(size_t)>& job) {
    for (;;) {
        const uint64_t index = next.fetch_add(1);
        if (index >= count) break;
        char start[9] = {'S'};
        std::memcpy(start + 1, &index, 8);
        if (!WriteAll(fd, start, sizeof start)) break;
        std::string messages;
        gCapture = &messages;
        const bool ok = job(static_cast<size_t>(index));
        gCapture = nullptr;
        fflush(stdout);
        const uint64_t length = messages.size();
        char done[18] = {'D'};
        std::memcpy(done + 1, &index, 8);
        done[9] = ok ? 1 : 0;
        std::memcpy(done + 10, &length, 8);
        if (!WriteAll(fd, done, sizeof done) || !WriteAll(fd, messages.data(), messages.size()))
            break;
    }
    close(fd);
    // The parent's buffers and exit handlers are the parent's: none run here.
    _exit(0);
}

struct Outcome {
    bool ok = false;
    std::string messages;
};

// Takes the whole records at the front of the worker's bytes.
void TakeRecords(Worker& worker, std::vector<std::optional<Outcome>>& outcomes) {
    for (;;) {
        std::string& bytes = worker.pending;
        if (bytes.empty()) return;
        uint64_t index = 0;
        if (bytes[0] == 'S') {
            if (bytes.size() < 9) return;
            std::memcpy(&index, bytes.data() + 1, 8);
            worker.running = index;
            bytes.erase(0, 9);
            continue;
        }
        if (bytes.size() < 18) return;
        uint64_t length = 0;
        std::memcpy(&index, bytes.data() + 1, 8);
        std::memcpy(&length, bytes.data() + 10, 8);
        if (bytes.size() - 18 < length) return;
        if (index < outcomes.size())
            outcomes[index] = Outcome{bytes[9] != 0, bytes.substr(18, length)};
        worker.running.reset();
        bytes.erase(0, 18 + length);
    }
}

size_t RunHere(const std::vector<std::string>& names, Progress& progress,
               const std::function<bool(size_t)>& job) {
    size_t succeeded = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        progress.Show(i);
        if (job(i)) ++succeeded;
    }
    progress.End();
    return succeeded;
}

}  // namespace

void Message(const std::string& text) {
    const std::string line = std::string(kProgram) + ": " + text + "\n";
    if (gCapture) {
        *gCapture += line;
        return;
    }
    ClearProgress();
    fputs(line.c_str(), stderr);
}

size_t RunBatch(const std::vector<std::string>& names, int jobs, bool progressShown,
                const std::function<bool(size_t)>& job, const std::vector<std::string>& outputs) {
    const size_t count = names.size();
    Progress progress(progressShown, count);
    const size_t workerCount = std::min<size_t>(jobs < 1 ? 1 : static_cast<size_t>(jobs), count);
    if (workerCount <= 1) return RunHere(names, progress, job);

    // The next file to take, shared by the workers.
    void* shared = mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return RunHere(names, progress, job);
    auto* next = new (shared) std::atomic<uint64_t>(0);

    fflush(stdout);
    fflush(stderr);
    // A worker writing to a parent that is gone gets an error, not a signal.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    std::vector<Worker> workers;
    const pid_t parent = getpid();
    for (size_t w = 0; w < workerCount; ++w) {
        int ends[2];
        if (pipe(ends) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with the command: killed, it must not go on
            // writing files nobody waits for. The parent may have gone
            // before the request took effect.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
            close(ends[0]);
            for (const Worker& other : workers)
                close(other.fd);
            WorkerMain(ends[1], *next, count, job);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            break;
        }
        Worker worker;
        worker.pid = pid;
        worker.fd = ends[0];
        workers.push_back(std::move(worker));
    }

    if (workers.empty()) {
        // No worker could be started: the files are converted here.
        sigaction(SIGPIPE, &previous, nullptr);
        next->~atomic();
        munmap(shared, sizeof(std::atomic<uint64_t>));
        return RunHere(names, progress, job);
    }

    std::vector<std::optional<Outcome>> outcomes(count);
    size_t printed = 0, succeeded = 0, done = 0;
    const auto printReady = [&] {
        while (printed < count && outcomes[printed]) {
            const Outcome& outcome = *outcomes[printed];
            if (!outcome.messages.empty()) {
                ClearProgress();
                fputs(outcome.messages.c_str(), stderr);
            }
            if (outcome.ok) ++succeeded;
            ++printed;
        }
    };
    const auto lost = [&](uint64_t index, const std::string& why) {
        if (index >= count || outcomes[index]) return;
        outcomes[index] =
            Outcome{false, std::string(kProgram) + ": " + names[index] + ": " + why + "\n"};
    };

    size_t open = workers.size();
    progress.Show(0);
    while (open > 0) {
        std::vector<pollfd> fds;
        std::vector<size_t> owners;
        for (size_t w = 0; w < workers.size(); ++w) {
            if (workers[w].fd < 0) continue;
            fds.push_back({workers[w].fd, POLLIN, 0});
            owners.push_back(w);
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            Worker& worker = workers[owners[k]];
            char buffer[65536];
            const ssize_t n = read(worker.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.pending.append(buffer, static_cast<size_t>(n));
                TakeRecords(worker, outcomes);
                continue;
            }
            // The worker is gone: a file it had begun is failed.
            close(worker.fd);
            worker.fd = -1;
            --open;
            int status = 0;
            while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
            }
            worker.pid = -1;
            if (worker.running) {
                // What a killed worker was writing goes with it.
                if (*worker.running < outputs.size())
                    Korvel::AtomicFile::RemoveLeftovers(outputs[*worker.running]);
                std::string why = "the worker stopped";
                if (WIFSIGNALED(status))
                    why = std::string("the worker was stopped by signal ") +
                          std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                          ")";
                lost(*worker.running, why);
            }
        }
        size_t finished = 0;
        for (const auto& outcome : outcomes)
            finished += outcome ? 1 : 0;
        if (finished != done) {
            done = finished;
            printReady();
            progress.Show(done);
        }
    }
    for (Worker& worker : workers) {
        if (worker.fd >= 0) close(worker.fd);
        if (worker.pid > 0) {
            int status = 0;
            while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    // Files no worker took, every worker having stopped before them.
    for (size_t i = 0; i < count; ++i)
        lost(i, "not converted: no worker was left to take it");
    printReady();
    progress.End();
    sigaction(SIGPIPE, &previous, nullptr);
    next->~atomic();
    munmap(shared, sizeof(std::atomic<uint64_t>));
    return succeeded;
}

}  // namespace vexlorimage

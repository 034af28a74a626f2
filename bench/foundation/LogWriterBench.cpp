// Messages per second through the reporter with the file reporter (open,
// formatted append, close for every message, so the log survives a crash),
// against a bare open(O_APPEND)/write/close loop writing the same lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "foundation/XCReporter.h"

namespace {

std::string TempLogPath(const char* name) {
    char folder[] = "/tmp/korvel_bench_XXXXXX";
    if (!mkdtemp(folder)) abort();
    return std::string(folder) + "/" + name;
}

void CleanUp(const std::string& path) {
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

void BM_ReporterFileLog(benchmark::State& state) {
    const std::string path = TempLogPath("Reporter.txt");
    Korvel::XCFileReporter reporter(path.c_str());
    Korvel::XStPushReporter scope(&reporter, false);
    int n = 0;
    for (auto _ : state) Korvel::XCReporter::Printf("render pass %d finished in %f s", ++n, 0.25);
    state.SetItemsProcessed(state.iterations());
    CleanUp(path);
}
BENCHMARK(BM_ReporterFileLog);

void BM_BareAppendLoop(benchmark::State& state) {
    const std::string path = TempLogPath("Bare.txt");
    int n = 0;
    char line[256];
    for (auto _ : state) {
        const int length =
            snprintf(line, sizeof line, "Message : render pass %d finished in %f s\n", ++n, 0.25);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0 || write(fd, line, static_cast<size_t>(length)) != length) abort();
        close(fd);
    }
    state.SetItemsProcessed(state.iterations());
    CleanUp(path);
}
BENCHMARK(BM_BareAppendLoop);

}  // namespace

BENCHMARK_MAIN();

// Messages per second through the reporter with the file reporter (open,
// formatted append, close for every message, so the log survives a crash),
// against a bare open(O_APPEND)/write/close loop writing the same lines, and
// prints the ratio between the two with its goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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
    for (auto _ : state)
        Korvel::XCReporter::Printf("render pass %d finished in %f s", ++n, 0.25);
    state.SetItemsProcessed(state.iterations());
    CleanUp(path);
}
BENCHMARK(BM_ReporterFileLog)->Repetitions(3)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_BareAppendLoop)->Repetitions(3)->ReportAggregatesOnly(true);

// Prints as usual and keeps each benchmark's CPU time per message (the
// median when the run is repeated).
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the two loops run interleaved, so that a change of load
    // on the machine weighs on both alike; a flag on the command line wins.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto reporterTime = reporter.times.find("BM_ReporterFileLog");
    const auto bareTime = reporter.times.find("BM_BareAppendLoop");
    if (reporterTime == reporter.times.end() || bareTime == reporter.times.end() ||
        bareTime->second <= 0) {
        return 0;
    }
    const double ratio = reporterTime->second / bareTime->second;
    std::printf("\nreporter %.2f us, bare loop %.2f us per message (CPU)\n",
                reporterTime->second / 1000.0, bareTime->second / 1000.0);
    std::printf("reporter / bare loop = %.2f (goal <= 1.10: %s)\n", ratio,
                ratio <= 1.10 ? "met" : "not met");
    return 0;
}

// How long symbolizeCrashReport takes for a report of 1 and of 8 threads with
// 64 frames each (goal: under 1 s): "Scattered", each frame somewhere else in
// this program's code and the C library's (the worst case: every frame in
// another compilation unit); "Deep", a real stack 64 frames deep taken here.
#include <benchmark/benchmark.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/ThreadStacks.h"
#include "platform/CrashSymbols.h"

namespace {

struct Binary {
    std::string path;
    uintptr_t bias = 0, codeStart = 0, codeEnd = 0;  // code: in the file's addresses
    std::string buildId;
};

int collect(dl_phdr_info* info, size_t, void* data) {
    auto* binaries = static_cast<std::vector<Binary>*>(data);
    Binary binary;
    if (binaries->empty()) {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
        binary.path = self;
    } else if (std::string(info->dlpi_name).find("/libc.so") != std::string::npos) {
        binary.path = info->dlpi_name;
    } else {
        return 0;
    }
    binary.bias = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
            binary.codeStart = header.p_vaddr;
            binary.codeEnd = header.p_vaddr + header.p_memsz;
        }
        if (header.p_type != PT_NOTE) continue;
        const char* note = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        const char* end = note + header.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const auto* desc = reinterpret_cast<const unsigned char*>(note + sizeof(ElfW(Nhdr)) +
                                                                      ((nhdr->n_namesz + 3) & ~3u));
            if (nhdr->n_type == NT_GNU_BUILD_ID) {
                for (unsigned b = 0; b < nhdr->n_descsz; ++b) {
                    char hex[3];
                    snprintf(hex, sizeof hex, "%02x", desc[b]);
                    binary.buildId += hex;
                }
            }
            note = reinterpret_cast<const char*>(desc) + ((nhdr->n_descsz + 3) & ~3u);
        }
    }
    binaries->push_back(binary);
    return 0;
}

// The stack `depth` calls deeper than the caller.
__attribute__((noinline)) int recordDeep(int depth, uintptr_t* frames, int maxFrames) {
    const int count = depth == 0 ? Korvel::RecordOwnStack(nullptr, frames, maxFrames)
                                 : recordDeep(depth - 1, frames, maxFrames);
    asm volatile("" ::: "memory");
    return count;
}

// A report of `threads` threads of `frames` frames each: scattered, three in
// four in this program and the others in the C library, or deep.
std::string makeReport(int threads, int frames, bool deep) {
    std::vector<Binary> binaries;
    dl_iterate_phdr(collect, &binaries);
    std::vector<uintptr_t> stack(static_cast<size_t>(frames));
    if (deep) stack.resize(static_cast<size_t>(recordDeep(frames, stack.data(), frames)));
    std::string report = "Application: bench\nSignal: 11 (SIGSEGV)\n";
    unsigned long long step = 0;
    for (int t = 0; t < threads; ++t) {
        report += "\nThread " + std::to_string(1000 + t) + " \"worker\":\n";
        for (int f = 0; f < frames; ++f, ++step) {
            const Binary* binary = &binaries[(f % 4 == 3 && binaries.size() > 1) ? 1 : 0];
            uintptr_t offset = 0;
            if (deep) {
                if (static_cast<size_t>(f) >= stack.size()) break;
                binary = nullptr;
                for (const Binary& candidate : binaries)
                    if (stack[f] >= candidate.bias + candidate.codeStart &&
                        stack[f] < candidate.bias + candidate.codeEnd)
                        binary = &candidate;
                if (!binary) continue;
                offset = stack[f] - binary->bias;
            } else {
                const uintptr_t span = binary->codeEnd - binary->codeStart;
                offset = binary->codeStart + (step * 7919 * 64) % span;
            }
            char line[4300];
            snprintf(line, sizeof line, "#%d 0x%016lx %s + 0x%lx\n", f,
                     static_cast<unsigned long>(binary->bias + offset), binary->path.c_str(),
                     static_cast<unsigned long>(offset));
            report += line;
        }
    }
    report += "\nBinaries:\n";
    for (const Binary& binary : binaries)
        report += "0x1 - 0x2 " + binary.path + " build-id " + binary.buildId + "\n";
    return report;
}

void symbolize(benchmark::State& state, bool deep) {
    const std::string report = makeReport(static_cast<int>(state.range(0)), 64, deep);
    size_t resolved = 0;
    for (auto _ : state) {
        const std::string readable = platform::symbolizeCrashReport(report);
        resolved = readable.size();
        benchmark::DoNotOptimize(resolved);
    }
    state.counters["frames"] = static_cast<double>(state.range(0) * 64);
}
void BM_SymbolizeScattered(benchmark::State& state) {
    symbolize(state, false);
}
void BM_SymbolizeDeep(benchmark::State& state) {
    symbolize(state, true);
}
BENCHMARK(BM_SymbolizeScattered)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SymbolizeDeep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printf("goal: a report of 64 frames per thread made readable in under 1 s\n");
    return 0;
}

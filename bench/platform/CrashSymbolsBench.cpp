// How long symbolizeCrashReport takes for a report of 8 threads with 64
// frames each (goal: under 1 s), the frames spread over this program's code
// and the C library's, as a crash report lists them; and for 1 thread.
#include <benchmark/benchmark.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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

// A report of `threads` threads of `frames` frames each, three in four in
// this program, the others in the C library.
std::string makeReport(int threads, int frames) {
    std::vector<Binary> binaries;
    dl_iterate_phdr(collect, &binaries);
    std::string report = "Application: bench\nSignal: 11 (SIGSEGV)\n";
    unsigned long long step = 0;
    for (int t = 0; t < threads; ++t) {
        report += "\nThread " + std::to_string(1000 + t) + " \"worker\":\n";
        for (int f = 0; f < frames; ++f, ++step) {
            const Binary& binary = binaries[(f % 4 == 3 && binaries.size() > 1) ? 1 : 0];
            const uintptr_t span = binary.codeEnd - binary.codeStart;
            const uintptr_t offset = binary.codeStart + (step * 7919 * 64) % span;
            char line[4300];
            snprintf(line, sizeof line, "#%d 0x%016lx %s + 0x%lx\n", f,
                     static_cast<unsigned long>(binary.bias + offset), binary.path.c_str(),
                     static_cast<unsigned long>(offset));
            report += line;
        }
    }
    report += "\nBinaries:\n";
    for (const Binary& binary : binaries)
        report += "0x1 - 0x2 " + binary.path + " build-id " + binary.buildId + "\n";
    return report;
}

void BM_SymbolizeReport(benchmark::State& state) {
    const std::string report = makeReport(static_cast<int>(state.range(0)), 64);
    size_t resolved = 0;
    for (auto _ : state) {
        const std::string readable = platform::symbolizeCrashReport(report);
        resolved = readable.size();
        benchmark::DoNotOptimize(resolved);
    }
    state.counters["frames"] = static_cast<double>(state.range(0) * 64);
}
BENCHMARK(BM_SymbolizeReport)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printf("goal: a report of 64 frames per thread made readable in under 1 s\n");
    return 0;
}

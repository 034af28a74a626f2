// Decodes the same 4096 x 2048 pictures with our codecs, with stb_image and
// with FreeImage, and copies the decoded size with memcpy as the floor; prints
// the time of each and the ratios between them. The pictures are generated
// into a temporary folder at start: TGA 32-bit raw and run-length, Radiance
// HDR run-length, PSD raw and PackBits.
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"

namespace {

using namespace QRX;

// Every picture is 4096 x 2048, so 8,388,608 pixels, and the decoded RGBA buffer is 32 MiB.
constexpr unsigned kWidth = 4096;
constexpr unsigned kHeight = 2048;

// A function-local static shared by PathOf, MakePictures and RemovePictures. It stays empty until
// MakePictures sets it.
std::string& Folder() {
    static std::string folder;
    return folder;
}

// Meaningful only after MakePictures has set the folder.
std::string PathOf(const char* name) {
    return Folder() + "/" + name;
}

// A rendered-looking picture: flat areas (runs), gradients and a noisy band.
qrx_RGBAn8 PixelAt(unsigned x, unsigned y) {
    // Tiles are 256 columns by 128 rows, with the pattern shifting by one on each step right or
    // down. x=300, y=0 gives (1+0)%4 = 1, a gradient; x=0, y=300 gives (0+2)%4 = 2.
    const unsigned block = (x / 256 + y / 128) % 4;
    // Unsigned arithmetic wraps, so the result depends only on x and y and every run writes
    // identical pictures.
    uint32_t noise = x * 2654435761u ^ y * 40503u;
    noise ^= noise >> 13;
    switch (block) {
        case 0:
            return qrx_RGBAn8(40, 90, 160, 255);
        case 1:
            // The casts keep the low 8 bits, so red repeats every 256 columns.
            return qrx_RGBAn8(static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                              static_cast<unsigned char>((x + y) / 2), 255);
        case 2:
            // Alpha alternates every 64 columns: x from 0 to 63 gives 128, and 64 to 127 gives
            // 255.
            return qrx_RGBAn8(200, 200, 180, static_cast<unsigned char>(128 + (x / 64) % 2 * 127));
        default:
            return qrx_RGBAn8(static_cast<unsigned char>(noise),
                              static_cast<unsigned char>(noise >> 8),
                              static_cast<unsigned char>(noise >> 16), 255);
    }
}

// Stops the whole process with status 1 before any benchmark runs.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_image: cannot make %s\n", what);
        std::exit(1);
    }
}

// TGA type 10, 32 bits, top-left: packets of equal pixels, raw packets otherwise.
void WriteRleTga(const std::string& path, const qrx_image_RGBAn8& image) {
    std::vector<uint8_t> out = {0,
                                0,
                                10,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                kWidth & 0xFF,
                                kWidth >> 8,
                                kHeight & 0xFF,
                                kHeight >> 8,
                                32,
                                0x28};
    // Pixels are stored as blue, green, red, alpha.
    const auto bgra = [&](const qrx_RGBAn8& p) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        out.push_back(p.a);
    };
    const uint64_t count = image.pixel_count();
    for (uint64_t i = 0; i < count;) {
        uint64_t run = 1;
        // A run stops at 128 pixels, the most one packet can count.
        while (i + run < count && run < 128 && image.pixels[i + run] == image.pixels[i])
            ++run;
        if (run >= 2) {
            // The high bit marks a run, and the low bits hold the run length minus one: a
            // 128-pixel run gives 0xFF.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            bgra(image.pixels[i]);
            i += run;
            continue;
        }
        uint64_t literal = 1;
        // A literal grows until the next two pixels are equal, so the following run gets its own
        // packet. For A B C C: A alone is no run, B differs from C so the literal takes A and B,
        // then C C becomes a run of 2.
        while (i + literal < count && literal < 128 &&
               !(i + literal + 1 < count &&
                 image.pixels[i + literal] == image.pixels[i + literal + 1]))
            ++literal;
        // The high bit is clear for a literal, followed by the count minus one and then the
        // pixels.
        out.push_back(static_cast<uint8_t>(literal - 1));
        for (uint64_t k = 0; k < literal; ++k)
            bgra(image.pixels[i + k]);
        i += literal;
    }
    FILE* f = fopen(path.c_str(), "wb");
    // The whole file is built in memory and written in a single fwrite.
    Check(f && fwrite(out.data(), 1, out.size(), f) == out.size() && fclose(f) == 0, "RLE TGA");
}

// Radiance run-length scanlines: per plane, runs of 4 or more, literals between.
void WriteRleHdr(const std::string& path) {
    // The resolution line "-Y H +X W" lists rows top to bottom and columns left to right.
    std::string out = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(kHeight) +
                      " +X " + std::to_string(kWidth) + "\n";
    // Holds one scanline split into four planes of kWidth bytes each.
    std::vector<uint8_t> planes(kWidth * 4);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const qrx_RGBAn8 p = PixelAt(x, y);
            qrx_hdr::RGBE e;
            // Dividing by 64 maps 255 to about 3.98, so many values exceed 1.
            qrx_hdr::float2rgbe(qrx_RGBf(p.r / 64.0f, p.g / 64.0f, p.b / 64.0f), e);
            planes[x] = e.r;
            planes[kWidth + x] = e.g;
            planes[2 * kWidth + x] = e.b;
            planes[3 * kWidth + x] = e.a;
        }
        // The two 2 bytes mark a run-length scanline, then the width is written high byte first,
        // the reverse of the TGA header.
        out += {2, 2, static_cast<char>(kWidth >> 8), static_cast<char>(kWidth & 0xFF)};
        for (unsigned c = 0; c < 4; ++c) {
            const uint8_t* plane = planes.data() + c * kWidth;
            for (unsigned x = 0; x < kWidth;) {
                unsigned run = 1;
                // The run is capped at 127 so that 128 + run fits in a byte: 127 gives 255.
                while (x + run < kWidth && run < 127 && plane[x + run] == plane[x])
                    ++run;
                if (run >= 4) {
                    // The code byte is 128 plus the length: a run of 4 writes 132, followed by the
                    // repeated value.
                    out += static_cast<char>(128 + run);
                    out += static_cast<char>(plane[x]);
                    x += run;
                    continue;
                }
                unsigned literal = 1;
                // A literal grows to at most 128 and stops where four equal bytes begin, so they
                // can go out as a run. A position within 3 of the line end never starts a run.
                while (x + literal < kWidth && literal < 128) {
                    const unsigned at = x + literal;
                    if (at + 3 < kWidth && plane[at] == plane[at + 1] &&
                        plane[at] == plane[at + 2] && plane[at] == plane[at + 3])
                        break;
                    ++literal;
                }
                // Literal counts run from 1 to 128 and run codes from 132 to 255, so the two never
                // overlap.
                out += static_cast<char>(literal);
                out.append(reinterpret_cast<const char*>(plane + x), literal);
                x += literal;
            }
        }
    }
    FILE* f = fopen(path.c_str(), "wb");
    Check(f && fwrite(out.data(), 1, out.size(), f) == out.size() && fclose(f) == 0, "RLE HDR");
}

// Runs before registration, so making the pictures is never timed.
void MakePictures() {
    char pattern[] = "/tmp/bench_image_XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "a folder");
    Folder() = pattern;
    qrx_image_RGBAn8 image(kWidth, kHeight);
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
            image.at(x, y) = PixelAt(x, y);
    const qrx_tgatool tga;
    // raw.tga must be saved first, because both PSDs are built from it below.
    Check(tga.save(PathOf("raw.tga"), image) == 0, "raw TGA");
    WriteRleTga(PathOf("rle.tga"), image);
    WriteRleHdr(PathOf("rle.hdr"));
    // Compression 0 writes raw.psd and 1 writes packbits.psd, matching the names chosen below.
    for (uint32_t compression : {0u, 1u}) {
        qrx_psd::writer psd;
        psd.compression = compression;
        psd.add(PathOf("raw.tga"), qrx_psd::BLEND_NORMAL, 255);
        Check(psd.write(PathOf(compression ? "packbits.psd" : "raw.psd")), "PSD");
    }
}

void RemovePictures() {
    // rmdir succeeds only if these five were the folder's only entries.
    for (const char* name : {"raw.tga", "rle.tga", "rle.hdr", "raw.psd", "packbits.psd"})
        std::remove(PathOf(name).c_str());
    rmdir(Folder().c_str());
}

void Memcpy(benchmark::State& state) {
    // 4096 * 2048 * 4 = 33,554,432 bytes, the size of one decoded RGBA picture.
    const size_t bytes = size_t{kWidth} * kHeight * 4;
    std::vector<uint8_t> from(bytes, 1);
    for (auto _ : state) {
        // A fresh block, as each decoder allocates one.
        std::unique_ptr<uint8_t[]> to(new uint8_t[bytes]);
        std::memcpy(to.get(), from.data(), bytes);
        // DoNotOptimize keeps the copy from being removed as unused.
        benchmark::DoNotOptimize(to.get());
    }
}

void Ours(benchmark::State& state, const char* name) {
    const std::string path = PathOf(name);
    // The decoder is chosen by the extension in the name. Anything that is neither HDR nor PSD
    // goes to the TGA loader.
    const bool hdr = std::strstr(name, ".hdr") != nullptr;
    const bool psd = std::strstr(name, ".psd") != nullptr;
    for (auto _ : state) {
        unsigned code;
        if (hdr) {
            qrx_image_hdr image;
            code = qrx_hdrtool().load(path, image);
        } else if (psd) {
            qrx_image_RGBAn8 image;
            code = qrx_psdtool().load(path, image);
        } else {
            qrx_image_RGBAn8 image;
            code = qrx_tgatool().load(path, image);
        }
        // A nonzero code marks the run as errored, and RatioReporter then drops it.
        if (code != 0) state.SkipWithError("decode failed");
    }
}

void Stb(benchmark::State& state, const char* name) {
    const std::string path = PathOf(name);
    const bool hdr = std::strstr(name, ".hdr") != nullptr;
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // HDR decodes to floats: stb_image has no RGBE output.
        void* pixels = hdr ? static_cast<void*>(stbi_loadf(path.c_str(), &w, &h, &n, 0))
                           : static_cast<void*>(stbi_load(path.c_str(), &w, &h, &n, 4));
        if (!pixels) state.SkipWithError("decode failed");
        stbi_image_free(pixels);
    }
}

void Free(benchmark::State& state, const char* name) {
    const std::string path = PathOf(name);
    // The file type is detected once, outside the timed loop, so only the load is measured.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    for (auto _ : state) {
        FIBITMAP* bitmap = FreeImage_Load(format, path.c_str(), 0);
        if (!bitmap) state.SkipWithError("decode failed");
        FreeImage_Unload(bitmap);
    }
}

// Runs are keyed by their full registered name, such as "ours/rle.tga". Errored runs are not
// stored.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    FreeImage_Initialise(FALSE);
    // The pictures must exist before the benchmarks below read them by path.
    MakePictures();
    const char* formats[] = {"raw.tga", "rle.tga", "rle.hdr", "raw.psd", "packbits.psd"};
    // Registered before Initialize, so command-line filters apply to these names.
    benchmark::RegisterBenchmark("memcpy", Memcpy)->Unit(benchmark::kMillisecond);
    for (const char* name : formats) {
        benchmark::RegisterBenchmark((std::string("ours/") + name).c_str(), Ours, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("stb/") + name).c_str(), Stb, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("freeimage/") + name).c_str(), Free, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Processor time: the machine may be shared, which disturbs wall-clock time.
    std::printf("\nratios of processor time (time / our time; above 1: we are faster):\n");
    // operator[] inserts 0.0 for a missing name, so a skipped memcpy shows as 0.00x.
    const double copy = reporter.times["memcpy"];
    for (const char* name : formats) {
        const double ours = reporter.times[std::string("ours/") + name];
        // Skips formats whose decoder failed or was filtered out, which also avoids dividing by
        // zero.
        if (ours <= 0) continue;
        const double stb = reporter.times[std::string("stb/") + name];
        const double fi = reporter.times[std::string("freeimage/") + name];
        // Example: ours 40 ms, stb 80 ms and memcpy 5 ms print stb 2.00x and memcpy 0.12x.
        std::printf("%-13s ours %7.2f ms  stb %5.2fx  FreeImage %5.2fx  memcpy %4.2fx\n", name,
                    ours, stb / ours, fi / ours, copy / ours);
    }
    // The pictures are removed only after every benchmark has finished.
    RemovePictures();
    FreeImage_DeInitialise();
    return 0;
}

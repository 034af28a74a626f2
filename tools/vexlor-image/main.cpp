// vexlor-image: picture information, raw RGBA decoding and format conversion
// over the image layer. Exit status 0 on success, 1 when a file fails (the
// other files are still done), 2 on a usage error.
#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Batch.h"
#include "PictureFiles.h"
#include "ThumbnailCommand.h"
#include "common/CommandLine.h"
#include "common/JsonText.h"
#include "common/Options.h"
#include "foundation/AtomicFile.h"
#include "foundation/XCReporter.h"
#include "foundation/XCThread.h"
#include "foundation/qrx_path.h"
#include "image/qrx_pixel_limit.h"
#ifdef VEXLOR_MEDIA_COMMANDS
#include "MediaCommands.h"
#include "PlatformModule.h"
#endif

namespace {

constexpr const char* kProgram = "vexlor-image";

using vexlortools::ClearProgress;
using vexlortools::kSuccess;
using vexlortools::kUsageError;
constexpr int kFileFailed = vexlortools::kItemFailed;

constexpr const char kHelp[] =
    "Usage: vexlor-image [OPTION]... COMMAND [ARGUMENT]...\n"
    "Read, decode and convert picture files.\n"
    "\n"
    "Commands:\n"
    "  info FILE...              print the format, width, height, channels, bits per\n"
    "                            channel, alpha, PSD layer count and file size of\n"
    "                            each FILE, from its header alone\n"
    "  decode FILE [-o OUT]      write the picture as 8-bit RGBA, top row first, to\n"
    "                            OUT or to standard output: raw pixels, or a Netpbm\n"
    "                            PAM file with --format pam\n"
    "  convert IN OUT            save IN as OUT, in the format OUT's extension names\n"
    "  convert --to EXT FILE...  convert each FILE to format EXT, beside FILE or in\n"
    "                            --output-dir, on several processors at once;\n"
    "                            nothing is written when two FILEs would give one\n"
    "                            output\n"
    "  thumbnail [-s SIZE] IN OUT  write a PNG thumbnail of IN (picture, HDR or\n"
    "                            movie) whose longer side is at most SIZE pixels\n"
    "                            (default 256): shape and transparency kept, HDR\n"
    "                            tone-mapped, a JPEG turned as its Exif says, with\n"
    "                            the desktop's Thumb::URI and Thumb::MTime keys\n"
    "  thumbnail --cache FILE... bring the desktop's shared thumbnail cache\n"
    "                            ($XDG_CACHE_HOME/thumbnails) up to date for each\n"
    "                            FILE, on several processors at once: normal\n"
    "                            (128) and large (256), or the one -s names (128,\n"
    "                            256, 512, 1024); a file that failed is recorded\n"
    "                            and not tried again until it changes\n"
#ifdef VEXLOR_MEDIA_COMMANDS
    "%s"
#endif
    "\n"
    "Options:\n"
    "  -o, --output=OUT      (decode) write to OUT instead of standard output\n"
    "      --format=FORMAT   (decode) raw (the default) or pam\n"
    "      --json            (info) one JSON object per file, on a line of its own\n"
    "  -t, --to=EXT          (convert) the output format of a batch conversion\n"
    "  -j, --jobs=N          (convert, thumbnail --cache) do N files at once\n"
    "                        (default: the\n"
    "                        processor count, VXR_FORCE_CPUCOUNT or VXR_MAX_CPUCOUNT\n"
    "                        when set)\n"
    "      --output-dir=DIR  (convert) write a batch's outputs into DIR\n"
    "      --quality=N       (convert) JPEG quality from 1 to 100 (default 98)\n"
    "      --resize=WxH      (convert) fit the picture into W x H, keeping its shape\n"
    "      --tone-map        (convert) HDR to 8 bits tone-mapped (to key 0.18) as a\n"
    "                        2:1 panorama of the picture's width, instead of clamped\n"
    "      --no-clobber      (convert) keep an existing output and report it\n"
    "  -s, --size=SIZE       (thumbnail) the longest side, or the cache's size\n"
    "      --cache           (thumbnail) write into the shared thumbnail cache\n"
    "      --max-pixels=N    (decode, convert, thumbnail) refuse pictures of more\n"
    "                        than N pixels\n"
    "                        (default VXR_MAX_PIXELS when set, else 50000000),\n"
    "                        read from the header before any pixel is decoded\n"
    "  -v, --verbose         also print the codecs' own messages (FreeImage's and\n"
    "                        libtiff's included)\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "HDR, TGA and PSD files are read by our own codecs, any other picture through\n"
    "FreeImage, then the toolkit's readers.\n"
    "Written formats: %s.\n"
    "Messages go to standard error, per file in the order of the arguments; on a\n"
    "terminal one line there shows the files done, the time spent and the time left.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file fails (the other files are still\n"
    "done), 2 on a usage error.\n";

// Codec messages, shown with --verbose.
class StderrLog : public QRX::qrx_log {
public:
    void output(const char* line) const override { vexlorimage::Message(line); }
};

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> to;
    std::optional<std::string> jobs;
    std::optional<std::string> quality;
    std::optional<std::string> resize;
    std::optional<std::string> outputDir;
    std::optional<std::string> format;
    std::optional<std::string> maxPixels;
    std::optional<std::string> size;
    bool cache = false;
    bool toneMap = false;
    bool noClobber = false;
    bool json = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// What convert does to each file, once the arguments are checked.
struct ConvertSettings {
    int jobs = 1;
    int width = 0;  // --resize box, 0 without
    int height = 0;
    bool noClobber = false;
    vexlorimage::SaveOptions save;
};

int UsageError(const std::string& problem) {
    return vexlortools::UsageError(kProgram, problem);
}

void FileError(const std::string& path, const std::string& problem) {
    vexlorimage::Message(path + ": " + problem);
}

void CodeError(const std::string& path, unsigned code) {
    FileError(path,
              std::string(vexlorimage::ResultText(code)) + " (code " + std::to_string(code) + ")");
}

// Parses the command line; answers an empty text or the usage problem.
std::string Parse(int argc, char** argv, Arguments& args) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (args.command.empty())
                args.command = arg;
            else
                args.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        using vexlortools::IsOption;
        if (IsOption(arg, "help")) {
            args.help = true;
        } else if (IsOption(arg, "version")) {
            args.version = true;
        } else if (IsOption(arg, "verbose")) {
            args.verbose = true;
        } else if (IsOption(arg, "tone-map")) {
            args.toneMap = true;
        } else if (IsOption(arg, "no-clobber")) {
            args.noClobber = true;
        } else if (IsOption(arg, "json")) {
            args.json = true;
        } else if (IsOption(arg, "cache")) {
            args.cache = true;
        } else if (auto problem = vexlortools::OptionValueOf(argc, argv, i,
                                                             {{"jobs", &args.jobs},
                                                              {"quality", &args.quality},
                                                              {"resize", &args.resize},
                                                              {"output-dir", &args.outputDir},
                                                              {"max-pixels", &args.maxPixels},
                                                              {"format", &args.format},
                                                              {"size", &args.size},
                                                              {"output", &args.output},
                                                              {"to", &args.to}})) {
            if (!problem->empty()) return *problem;
        } else {
            return "unrecognized option '" + arg + "'";
        }
    }
    return {};
}

// Whether `path` names a file that can be read; reports why not.
bool CheckInput(const std::string& path) {
    const std::string problem = vexlorimage::InputProblem(path);
    if (!problem.empty()) FileError(path, problem);
    return problem.empty();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (a == b) return true;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The place a new output lands: its folder resolved, then its name.
std::string OutputPlace(const std::string& path) {
    const QRX::qrx_path file(path);
    const std::string folder = file.get_path();
    char resolved[PATH_MAX];
    if (!realpath(folder.empty() ? "." : folder.c_str(), resolved)) return path;
    return std::string(resolved) + "/" + file.get_name() + file.get_extension();
}

bool SameOutput(const std::string& a, const std::string& b) {
    return a == b || OutputPlace(a) == OutputPlace(b) || SameFile(a, b);
}

int Info(const Arguments& args) {
    int status = kSuccess;
    for (const std::string& path : args.operands) {
        if (!CheckInput(path)) {
            status = kFileFailed;
            continue;
        }
        // The header alone: no pixels are decoded to print a size.
        vexlorimage::PictureDetails details;
        const unsigned result = vexlorimage::ReadPictureDetails(path, details);
        if (result != 0) {
            CodeError(path, result);
            status = kFileFailed;
            continue;
        }
        const Korvel::ImageFileInfo& info = details.header;
        if (args.json) {
            printf(
                "{\"file\": %s, \"format\": %s, \"width\": %u, \"height\": %u, "
                "\"channels\": %u, \"bits_per_channel\": %u, \"alpha\": %s, \"layers\": %s, "
                "\"file_size\": %llu}\n",
                vexlortools::JsonString(path).c_str(), vexlortools::JsonString(info.format).c_str(),
                info.width, info.height, details.channels, details.bitsPerChannel,
                info.alpha ? "true" : "false",
                details.layers < 0 ? "null" : std::to_string(details.layers).c_str(),
                details.fileSize);
            continue;
        }
        std::string line = path + ": " + info.format + ", " + std::to_string(info.width) + "x" +
                           std::to_string(info.height) + ", alpha: " + (info.alpha ? "yes" : "no");
        if (details.channels > 0)
            line += ", " + std::to_string(details.channels) +
                    (details.channels == 1 ? " channel of " : " channels of ") +
                    std::to_string(details.bitsPerChannel) + " bits";
        if (details.layers >= 0)
            line += ", " + std::to_string(details.layers) +
                    (details.layers == 1 ? " layer" : " layers");
        line += ", " + std::to_string(details.fileSize) + " bytes";
        puts(line.c_str());
    }
    if (fflush(stdout) != 0) {
        FileError("standard output", strerror(errno));
        return kFileFailed;
    }
    return status;
}

// The Netpbm PAM header of 8-bit RGBA pixels.
std::string PamHeader(unsigned width, unsigned height) {
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
           "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
}

int Decode(const Arguments& args, const QRX::qrx_log* log) {
    const std::string& path = args.operands[0];
    const bool toStdout = !args.output || *args.output == "-";
    if (toStdout && isatty(STDOUT_FILENO))
        return UsageError("will not write raw pixels to a terminal; use -o OUT or a pipe");
    if (!CheckInput(path)) return kFileFailed;
    if (!toStdout && SameFile(path, *args.output)) {
        FileError(path, "the input and the output are the same file");
        return kFileFailed;
    }

    vexlorimage::Picture picture;
    const unsigned result = vexlorimage::LoadPicture(path, picture, log);
    if (result != 0) {
        CodeError(path, result);
        return kFileFailed;
    }
    const auto rgba = vexlorimage::ToRGBA8(picture);
    if (!rgba) {
        CodeError(path, QRX::QRX_IMAGE_CANNOT_ALLOCATE);
        return kFileFailed;
    }
    const std::string header =
        args.format && *args.format == "pam" ? PamHeader(rgba->width, rgba->height) : "";
    const size_t bytes = static_cast<size_t>(rgba->pixel_count()) * 4;
    const auto writeTo = [&](FILE* stream) {
        return fwrite(header.data(), 1, header.size(), stream) == header.size() &&
               (bytes == 0 || fwrite(rgba->pixels, 1, bytes, stream) == bytes);
    };
    if (toStdout) {
        if (!writeTo(stdout) || fflush(stdout) != 0) {
            FileError("standard output", strerror(errno));
            return kFileFailed;
        }
        return kSuccess;
    }
    Korvel::AtomicFile out(*args.output);
    FILE* stream = out.open() ? out.stream() : nullptr;
    if (!stream || !writeTo(stream) || !out.commit()) {
        FileError(*args.output, strerror(errno ? errno : EIO));
        return kFileFailed;
    }
    return kSuccess;
}

// One conversion; reports its failure.
bool ConvertOne(const std::string& in, const std::string& out, const ConvertSettings& settings,
                const QRX::qrx_log* log) {
    if (!CheckInput(in)) return false;
    if (SameFile(in, out)) {
        FileError(in, "the input and the output are the same file");
        return false;
    }
    struct stat st;
    if (settings.noClobber && lstat(out.c_str(), &st) == 0) {
        FileError(out, "exists; kept as it is (--no-clobber)");
        return false;
    }
    vexlorimage::Picture picture;
    unsigned result = vexlorimage::LoadPicture(in, picture, log);
    if (result != 0) {
        CodeError(in, result);
        return false;
    }
#ifdef VEXLOR_MEDIA_COMMANDS
    if (settings.width > 0) {
        const Korvel::ImageCodec* writer =
            Korvel::ImageCodecs::shared().writerForExtension(Korvel::ImageCodecs::ExtensionOf(out));
        if (picture.hdr && writer && writer->kind == Korvel::CodecKind::kHdr) {
            FileError(in, "an HDR picture is not resized into an HDR file");
            return false;
        }
        const auto eightBit = vexlorimage::ToRGBA8(picture, settings.save.toneMap);
        auto resized = std::make_unique<QRX::qrx_image_RGBAn8>();
        if (!eightBit ||
            !vexlorimage::ResizePicture(*eightBit, *resized, settings.width, settings.height)) {
            FileError(in, "cannot resize the picture");
            return false;
        }
        picture.image = std::move(resized);
        picture.hdr = false;
    }
#endif
    {
        // The check above is no promise: a file made meanwhile is kept too.
        std::optional<Korvel::AtomicFile::NoReplaceScope> keep;
        if (settings.noClobber) keep.emplace();
        result = vexlorimage::SavePicture(out, picture, log, settings.save);
    }
    if (result != 0) {
        if (settings.noClobber && lstat(out.c_str(), &st) == 0)
            FileError(out, "exists; kept as it is (--no-clobber)");
        else
            CodeError(out, result);
        return false;
    }
    return true;
}

// `path` with its file name's extension replaced by `extension`; a name
// whose only dot is its first (".hidden") has no extension and keeps it all.
std::string WithExtension(const std::string& path, const std::string& extension) {
    const size_t nameStart = path.rfind('/') + 1;  // 0 without a folder
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? path.substr(0, dot) : path) + "." + extension;
}

int Convert(const Arguments& args, const ConvertSettings& settings, const QRX::qrx_log* log) {
    std::vector<std::string> inputs, outputs;
    if (!args.to) {
        inputs = {args.operands[0]};
        outputs = {args.operands[1]};
    } else {
        std::string extension = *args.to;
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        if (args.outputDir) {
            struct stat st;
            const int problem = stat(args.outputDir->c_str(), &st) != 0 ? errno
                                : !S_ISDIR(st.st_mode)                  ? ENOTDIR
                                                                        : 0;
            if (problem != 0) {
                FileError(*args.outputDir, strerror(problem));
                return kFileFailed;
            }
        }
        for (const std::string& in : args.operands) {
            std::string name = WithExtension(in, extension);
            if (args.outputDir) {
                const std::string& dir = *args.outputDir;
                name = dir + (dir.back() == '/' ? "" : "/") + name.substr(name.rfind('/') + 1);
            }
            inputs.push_back(in);
            outputs.push_back(name);
        }
    }
    const size_t total = inputs.size();
    // Two inputs that would write one output: nothing is written.
    for (size_t i = 0; i < total; ++i)
        for (size_t j = i + 1; j < total; ++j)
            if (SameOutput(outputs[i], outputs[j]))
                return UsageError("convert: '" + inputs[i] + "' and '" + inputs[j] +
                                  "' would both be written to '" + outputs[j] + "'");
    const bool terminal = isatty(STDERR_FILENO);
    const size_t converted = vexlorimage::RunBatch(
        inputs, settings.jobs, terminal && args.to.has_value(),
        [&](size_t i) { return ConvertOne(inputs[i], outputs[i], settings, log); }, outputs);
    if (terminal && args.to) fprintf(stderr, "%zu of %zu files converted\n", converted, total);
    return converted == total ? kSuccess : kFileFailed;
}

// The processor count the thread layer gives, with its environment
// overrides, without its note on the choice.
int ProcessorCount() {
    class Quiet : public Korvel::XIReporter {
    public:
        void Message(EMsgType, const char*) override {}
    } quiet;
    const Korvel::XStPushReporter scope(&quiet, true);
    return Korvel::XCThread::GetCPUCount();
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> Number(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "WxH", each side from 1 to 32768.
bool ParseBox(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto w = Number(text.substr(0, x), 1, 32768);
    const auto h = Number(text.substr(x + 1), 1, 32768);
    if (!w || !h) return false;
    width = *w;
    height = *h;
    return true;
}

// Checks the options of convert into `settings`; answers the usage problem.
std::string ConvertSettingsOf(const Arguments& args, ConvertSettings& settings) {
    if (args.to) {
        if (args.operands.empty()) return "convert: missing FILE";
        if (!vexlorimage::IsWritableExtension(*args.to))
            return "convert: cannot write format '" + *args.to + "'";
    } else {
        if (args.operands.size() != 2) return "convert: expects IN and OUT";
        const std::string extension = QRX::qrx_path(args.operands[1]).get_extension();
        if (!vexlorimage::IsWritableExtension(extension))
            return "convert: cannot write format of '" + args.operands[1] + "'";
        if (args.outputDir) return "convert: --output-dir is for a batch with --to EXT";
    }
    if (args.outputDir && args.outputDir->empty()) return "convert: empty output folder name";
    settings.jobs = ProcessorCount();
    if (args.jobs) {
        const auto jobs = Number(*args.jobs, 1, 1024);
        if (!jobs) return "invalid job count '" + *args.jobs + "' (expected 1 to 1024)";
        settings.jobs = *jobs;
    }
    if (args.quality) {
        const auto quality = Number(*args.quality, 1, 100);
        if (!quality) return "invalid quality '" + *args.quality + "' (expected 1 to 100)";
        const std::string out =
            args.to ? *args.to : Korvel::ImageCodecs::ExtensionOf(args.operands[1]);
        if (!vexlorimage::IsJpegExtension(out)) return "convert: --quality is for JPEG outputs";
        settings.save.jpegQuality = *quality;
    }
    if (args.resize) {
#ifdef VEXLOR_MEDIA_COMMANDS
        if (!ParseBox(*args.resize, settings.width, settings.height))
            return "invalid size '" + *args.resize + "' (expected WxH, each from 1 to 32768)";
#else
        return "convert: --resize is not available in this build";
#endif
    }
    settings.save.toneMap = args.toneMap;
    settings.noClobber = args.noClobber;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures of a batch are allocated and freed one after another: keeping
    // the freed memory for the next saves the kernel zeroing new pages each time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#ifdef VEXLOR_MEDIA_COMMANDS
    // The toolkit's readers back up FreeImage, and FFmpeg reads movies, as in
    // the application; the platform module is loaded only when one is asked.
    vexlorimage::AddPlatformRowsOnDemand();
    if (const int status = vexlorimage::RunMediaCommand(argc, argv); status >= 0) return status;
#endif
    Arguments args;
    const std::string problem = Parse(argc, argv, args);
    if (args.help && problem.empty()) {
#ifdef VEXLOR_MEDIA_COMMANDS
        printf(kHelp, vexlorimage::kMediaCommandsHelp, vexlorimage::WrittenExtensions().c_str());
#else
        printf(kHelp, vexlorimage::WrittenExtensions().c_str());
#endif
        return kSuccess;
    }
    if (!problem.empty()) return UsageError(problem);
    if (args.version) {
        printf("%s %s\n", kProgram, VEXLOR_VERSION);
        return kSuccess;
    }
    if (args.command.empty()) return UsageError("missing command");

    const bool isInfo = args.command == "info";
    const bool isDecode = args.command == "decode";
    const bool isConvert = args.command == "convert";
    const bool isThumbnail = args.command == "thumbnail";
    if (!isInfo && !isDecode && !isConvert && !isThumbnail)
        return UsageError("unknown command '" + args.command + "'");
    if (args.output && !isDecode) return UsageError("option '-o' is only for decode");
    if (args.format && !isDecode) return UsageError("option '--format' is only for decode");
    if (args.json && !isInfo) return UsageError("option '--json' is only for info");
    if (args.to && !isConvert) return UsageError("option '--to' is only for convert");
    if ((args.size || args.cache) && !isThumbnail)
        return UsageError("options '--size' and '--cache' are only for thumbnail");
    if (args.jobs && isThumbnail && !args.cache)
        return UsageError("option '--jobs' is only for thumbnail --cache");
    if (!isConvert && ((args.jobs && !isThumbnail) || args.quality || args.resize ||
                       args.outputDir || args.toneMap || args.noClobber))
        return UsageError(
            "options '--jobs', '--quality', '--resize', '--tone-map', '--output-dir' and "
            "'--no-clobber' are only for convert");

    if (isInfo && args.operands.empty()) return UsageError("info: missing FILE");
    if (isDecode && args.operands.size() != 1) return UsageError("decode: expects one FILE");
    if (isDecode && args.output && args.output->empty())
        return UsageError("decode: empty output name");
    if (isDecode && args.format && *args.format != "raw" && *args.format != "pam")
        return UsageError("decode: unknown format '" + *args.format + "' (raw or pam)");
    if (args.maxPixels) {
        uint64_t limit = 0;
        if (!QRX::parse_max_pixels(*args.maxPixels, limit))
            return UsageError("invalid pixel limit '" + *args.maxPixels +
                              "' (expected a positive whole number)");
        QRX::set_max_pixels(limit);
    }
    vexlorimage::ThumbnailRequest thumbnail;
    if (isThumbnail) {
        thumbnail.operands = args.operands;
        thumbnail.size = args.size;
        thumbnail.cache = args.cache;
        thumbnail.jobs = ProcessorCount();
        if (args.jobs) {
            const auto jobs = Number(*args.jobs, 1, 1024);
            if (!jobs)
                return UsageError("invalid job count '" + *args.jobs + "' (expected 1 to 1024)");
            thumbnail.jobs = *jobs;
        }
        const std::string thumbnailProblem = vexlorimage::ThumbnailUsageProblem(thumbnail);
        if (!thumbnailProblem.empty()) return UsageError(thumbnailProblem);
    }
    ConvertSettings settings;
    if (isConvert) {
        const std::string convertProblem = ConvertSettingsOf(args, settings);
        if (!convertProblem.empty()) return UsageError(convertProblem);
    }

    StderrLog log;
    const QRX::qrx_log* codecLog = args.verbose ? &log : nullptr;
#ifdef VEXLOR_MEDIA_COMMANDS
    vexlorimage::ShowToolkitMessages(args.verbose);
#endif
    if (isInfo) return Info(args);
    if (isDecode) return Decode(args, codecLog);
    if (isThumbnail) return vexlorimage::RunThumbnail(thumbnail, codecLog);
    return Convert(args, settings, codecLog);
}

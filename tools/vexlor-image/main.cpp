// vexlor-image: picture information, raw RGBA decoding and format conversion
// over the image layer. Exit status 0 on success, 1 when a file fails (the
// other files are still done), 2 on a usage error.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "common/CommandLine.h"
#include "foundation/AtomicFile.h"
#include "foundation/qrx_path.h"
#ifdef VEXLOR_MEDIA_COMMANDS
#include "MediaCommands.h"
#include "platform/media/PlatformCodecs.h"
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
    "  info FILE...              print the format, width, height and alpha of each FILE\n"
    "  decode FILE [-o OUT]      write the picture as raw 8-bit RGBA, top row first,\n"
    "                            to OUT or to standard output\n"
    "  convert IN OUT            save IN as OUT, in the format OUT's extension names\n"
    "  convert --to EXT FILE...  convert each FILE to format EXT, beside FILE; nothing\n"
    "                            is written when two FILEs would give one output\n"
#ifdef VEXLOR_MEDIA_COMMANDS
    "%s"
#endif
    "\n"
    "Options:\n"
    "  -o, --output=OUT   (decode) write to OUT instead of standard output\n"
    "  -t, --to=EXT       (convert) the output format of a batch conversion\n"
    "  -v, --verbose      also print the codecs' own messages (FreeImage's and\n"
    "                     libtiff's included)\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "HDR, TGA and PSD files are read by our own codecs, any other picture through\n"
    "FreeImage, then the toolkit's readers.\n"
    "Written formats: %s.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file fails (the other files are still\n"
    "done), 2 on a usage error.\n";

// Codec messages, shown with --verbose.
class StderrLog : public QRX::qrx_log {
public:
    void output(const char* line) const override {
        ClearProgress();
        fprintf(stderr, "%s: %s\n", kProgram, line);
    }
};

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> to;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

int UsageError(const std::string& problem) {
    return vexlortools::UsageError(kProgram, problem);
}

void FileError(const std::string& path, const std::string& problem) {
    ClearProgress();
    fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), problem.c_str());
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
        const auto value = [&](const char* shortName, const char* longName,
                               std::optional<std::string>& into) {
            return vexlortools::OptionValue(argc, argv, i, shortName, longName, into);
        };
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg == "-v" || arg == "--verbose") {
            args.verbose = true;
        } else if (auto outputProblem = value("-o", "--output", args.output)) {
            if (!outputProblem->empty()) return *outputProblem;
        } else if (auto toProblem = value("-t", "--to", args.to)) {
            if (!toProblem->empty()) return *toProblem;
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
        Korvel::ImageFileInfo info;
        const unsigned result = vexlorimage::ReadPictureInfo(path, info);
        if (result != 0) {
            CodeError(path, result);
            status = kFileFailed;
            continue;
        }
        printf("%s: %s, %ux%u, alpha: %s\n", path.c_str(), info.format.c_str(), info.width,
               info.height, info.alpha ? "yes" : "no");
    }
    return status;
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
    const size_t bytes = static_cast<size_t>(rgba->pixel_count()) * 4;
    if (toStdout) {
        if ((bytes > 0 && fwrite(rgba->pixels, 1, bytes, stdout) != bytes) || fflush(stdout) != 0) {
            FileError("standard output", strerror(errno));
            return kFileFailed;
        }
        return kSuccess;
    }
    if (!Korvel::AtomicFile::WriteFile(*args.output, rgba->pixels, bytes)) {
        FileError(*args.output, strerror(errno));
        return kFileFailed;
    }
    return kSuccess;
}

// One conversion; reports its failure.
bool ConvertOne(const std::string& in, const std::string& out, const QRX::qrx_log* log) {
    if (!CheckInput(in)) return false;
    if (SameFile(in, out)) {
        FileError(in, "the input and the output are the same file");
        return false;
    }
    vexlorimage::Picture picture;
    unsigned result = vexlorimage::LoadPicture(in, picture, log);
    if (result != 0) {
        CodeError(in, result);
        return false;
    }
    result = vexlorimage::SavePicture(out, picture, log);
    if (result != 0) {
        CodeError(out, result);
        return false;
    }
    return true;
}

int Convert(const Arguments& args, const QRX::qrx_log* log) {
    if (!args.to)
        return ConvertOne(args.operands[0], args.operands[1], log) ? kSuccess : kFileFailed;

    std::string extension = *args.to;
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    const size_t total = args.operands.size();
    std::vector<std::string> outputs;
    for (const std::string& in : args.operands) {
        QRX::qrx_path out(in);
        out.set_extension("." + extension);
        outputs.push_back(out.get());
    }
    // Two inputs that would write one output: nothing is written.
    for (size_t i = 0; i < total; ++i)
        for (size_t j = i + 1; j < total; ++j)
            if (SameOutput(outputs[i], outputs[j]))
                return UsageError("convert: '" + args.operands[i] + "' and '" + args.operands[j] +
                                  "' would both be written to '" + outputs[j] + "'");
    const bool terminal = isatty(STDERR_FILENO);
    size_t converted = 0;
    for (size_t i = 0; i < total; ++i) {
        const std::string& in = args.operands[i];
        const std::string& out = outputs[i];
        if (terminal)
            vexlortools::ShowProgress("[" + std::to_string(i + 1) + "/" + std::to_string(total) +
                                      "] " + in);
        if (ConvertOne(in, out, log)) ++converted;
    }
    if (terminal) {
        ClearProgress();
        fprintf(stderr, "%zu of %zu files converted\n", converted, total);
    }
    return converted == total ? kSuccess : kFileFailed;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef VEXLOR_MEDIA_COMMANDS
    // The toolkit's readers back up FreeImage, and FFmpeg reads movies, as in
    // the application.
    platform::media::registerPlatformCodecs();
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
    if (!isInfo && !isDecode && !isConvert)
        return UsageError("unknown command '" + args.command + "'");
    if (args.output && !isDecode) return UsageError("option '-o' is only for decode");
    if (args.to && !isConvert) return UsageError("option '--to' is only for convert");

    if (isInfo && args.operands.empty()) return UsageError("info: missing FILE");
    if (isDecode && args.operands.size() != 1) return UsageError("decode: expects one FILE");
    if (isDecode && args.output && args.output->empty())
        return UsageError("decode: empty output name");
    if (isConvert) {
        if (args.to) {
            if (args.operands.empty()) return UsageError("convert: missing FILE");
            if (!vexlorimage::IsWritableExtension(*args.to))
                return UsageError("convert: cannot write format '" + *args.to + "'");
        } else {
            if (args.operands.size() != 2) return UsageError("convert: expects IN and OUT");
            const std::string extension = QRX::qrx_path(args.operands[1]).get_extension();
            if (!vexlorimage::IsWritableExtension(extension))
                return UsageError("convert: cannot write format of '" + args.operands[1] + "'");
        }
    }

    StderrLog log;
    const QRX::qrx_log* codecLog = args.verbose ? &log : nullptr;
    if (isInfo) return Info(args);
    if (isDecode) return Decode(args, codecLog);
    return Convert(args, codecLog);
}

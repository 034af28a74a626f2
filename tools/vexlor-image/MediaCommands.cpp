#include "MediaCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Batch.h"
#include "PictureFiles.h"
#include "PlatformModule.h"
#include "common/CommandLine.h"
#include "common/Options.h"
#include "foundation/XCReporter.h"
#include "foundation/qrx_path.h"
#include "image/ImageCodecs.h"
#include "image/XCExtensionTool.h"
#include "image/services/XCImageTool.h"

using Korvel::XCExtensionTool;
using QRX::qrx_image_RGBAn8;

// LeakSanitizer reads these suppressions from the program itself: the toolkit's
// font configuration library, loaded for the Snapleaf card's text, keeps its
// configuration until the process ends. Unused without sanitizers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vexlorimage {

const char kMediaCommandsHelp[] =
    "  preview FILE OUT --size WxH  write a preview of FILE (picture, HDR or movie)\n"
    "                            fitted into W x H keeping its shape; an HDR\n"
    "                            picture is tone-mapped, and its preview is a 2:1\n"
    "                            panorama (twice as wide as high)\n"
    "  snapleaf IN OUT --size WxH   write IN on a Snapleaf card: a white W x H card\n"
    "                            with IN centred at its own size, framed in black,\n"
    "                            and signed \"Vexlor Snapleaf\" at its top left\n"
    "  movie FILE...             print the size and duration of each movie, whatever\n"
    "                            its extension\n";

namespace {

constexpr const char* kProgram = "vexlor-image";
constexpr int kLargestSide = 32768;

// Not a command of this file; the others as every tool answers them.
constexpr int kNotMine = -1;
using vexlortools::kSuccess;
constexpr int kFileFailed = vexlortools::kItemFailed;

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    bool hasSize = false;
    int width = 0;
    int height = 0;
    bool verbose = false;
};

int UsageError(const std::string& problem) {
    return vexlortools::UsageError(kProgram, problem);
}

int FileError(const std::string& path, const std::string& problem) {
    fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), problem.c_str());
    return kFileFailed;
}

// "WxH" with both sides from 1 to kLargestSide.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const auto side = [](const std::string& digits, int& out) {
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        return out >= 1 && out <= kLargestSide;
    };
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// Reads the command line when it holds one of these commands: answers an
// empty text, the usage problem, or "-" when the line is not ours.
std::string Parse(int argc, char** argv, Arguments& args) {
    bool optionsEnded = false;
    std::optional<std::string> size;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (args.command.empty()) {
            if (vexlortools::IsOption(arg, "verbose")) {
                args.verbose = true;
                continue;
            }
            if (isOption) return "-";
            if (arg != "preview" && arg != "snapleaf" && arg != "movie") return "-";
            args.command = arg;
            continue;
        }
        if (!isOption) {
            args.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (vexlortools::IsOption(arg, "help")) {
            return "-";
        } else if (vexlortools::IsOption(arg, "verbose")) {
            args.verbose = true;
        } else if (auto problem = vexlortools::OptionValue(argc, argv, i, "size", size)) {
            if (!problem->empty()) return *problem;
        } else {
            return "unrecognized option '" + arg + "'";
        }
    }
    if (args.command.empty()) return "-";
    if (size) {
        if (!ParseSize(*size, args.width, args.height))
            return "invalid size '" + *size + "' (expected WxH, each from 1 to " +
                   std::to_string(kLargestSide) + ")";
        args.hasSize = true;
    }
    return {};
}

// The services' messages, on standard error with --verbose only.
class StderrReporter : public Korvel::XIReporter {
public:
    explicit StderrReporter(bool verbose) : mVerbose(verbose) {}
    void Message(EMsgType, const char* text) override {
        if (!mVerbose || !text) return;
        std::string line = text;
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
    }

private:
    bool mVerbose;
};

// Whether `path` names a file that can be read; reports why not.
bool CheckInput(const std::string& path) {
    const std::string problem = vexlorimage::InputProblem(path);
    if (!problem.empty()) FileError(path, problem);
    return problem.empty();
}

// The file type an output name asks for, when the services write it: a
// picture type of the codec table that has a writer.
bool OutputType(const std::string& path, XCExtensionTool::EFileType& type) {
    const Korvel::ImageCodec* writer =
        Korvel::ImageCodecs::shared().writerForExtension(Korvel::ImageCodecs::ExtensionOf(path));
    if (!writer || writer->kind != Korvel::CodecKind::kPicture) return false;
    type = writer->type;
    return true;
}

// Saves through the services, whose writers put the new file in place of
// `path` only when it is complete: a failure leaves an existing file as it was.
int Save(XCImageTool& tool, const qrx_image_RGBAn8& image, const std::string& path,
         XCExtensionTool::EFileType type) {
    if (!tool.SaveImageToFile(image, path.c_str(), type))
        return FileError(path, "cannot write the picture");
    return kSuccess;
}

int Preview(XCImageTool& tool, const Arguments& args, XCExtensionTool::EFileType type) {
    const std::string& in = args.operands[0];
    if (!CheckInput(in)) return kFileFailed;
    const std::unique_ptr<qrx_image_RGBAn8> preview(
        tool.LoadPreviewFromFile(in.c_str(), args.width, args.height));
    if (!preview || !preview->pixels) return FileError(in, "cannot make a preview of this file");
    return Save(tool, *preview, args.operands[1], type);
}

int Snapleaf(XCImageTool& tool, const PlatformModule& platform, const Arguments& args,
             XCExtensionTool::EFileType type) {
    const std::string& in = args.operands[0];
    if (!CheckInput(in)) return kFileFailed;
    const std::unique_ptr<qrx_image_RGBAn8> picture(tool.LoadImageFromFilePath(in.c_str(), false));
    if (!picture || !picture->pixels) return FileError(in, "cannot read the picture");
    // The card's signature needs the toolkit's fonts; no window is ever shown.
    platform.initializeToolkit();
    qrx_image_RGBAn8 card;
    tool.MakeSnapleafImage(*picture, &card, args.width, args.height);
    if (!card.pixels) return FileError(in, "cannot draw the card");
    return Save(tool, card, args.operands[1], type);
}

int Movie(XCImageTool& tool, const Arguments& args) {
    int status = kSuccess;
    for (const std::string& path : args.operands) {
        if (!CheckInput(path)) {
            status = kFileFailed;
            continue;
        }
        // The movie reader decides, whatever the extension.
        int width = 0, height = 0, duration = 0;
        if (!tool.GetMovieSizeAndDuration(path.c_str(), width, height, duration)) {
            Korvel::CodecKind kind = Korvel::CodecKind::kMovie;
            const bool known = Korvel::ImageCodecs::shared().kindOf(path, kind);
            status = FileError(path, known && kind != Korvel::CodecKind::kMovie
                                         ? "not a movie file"
                                         : "cannot read the movie");
            continue;
        }
        printf("%s: %dx%d, %d ms\n", path.c_str(), width, height, duration);
    }
    return status;
}

// The platform module, the image services having been given its products on
// the first call; null, with the reason in `error`, without the module.
const PlatformModule* UsePlatform(std::string& error) {
    const PlatformModule* platform = LoadPlatformModule(error);
    static bool ready = false;
    if (platform && !ready) {
        platform->useRenderingProducts(*XCImageTool::Create());
        ready = true;
    }
    return platform;
}

}  // namespace

bool ResizePicture(const qrx_image_RGBAn8& source, qrx_image_RGBAn8& target, int width,
                   int height) {
    std::string error;
    if (!UsePlatform(error)) {
        Message("cannot resize without the platform module: " + error);
        return false;
    }
    XCImageTool& tool = *XCImageTool::Create();
    try {
        tool.StretchImage(source, &target, width, height, true);
    } catch (const std::exception& e) {
        Message(e.what());
        return false;
    }
    return target.pixels && target.width > 0 && target.height > 0;
}

int RunMediaCommand(int argc, char** argv) {
    Arguments args;
    const std::string problem = Parse(argc, argv, args);
    if (problem == "-") return kNotMine;
    if (!problem.empty()) return UsageError(problem);

    const bool isMovie = args.command == "movie";
    XCExtensionTool::EFileType type = XCExtensionTool::eFileTypeNone;
    if (isMovie) {
        if (args.operands.empty()) return UsageError("movie: missing FILE");
        if (args.hasSize) return UsageError("movie: option '--size' is not for movie");
    } else {
        if (args.operands.size() != 2)
            return UsageError(args.command + ": expects " +
                              (args.command == "preview" ? "FILE and OUT" : "IN and OUT"));
        if (!args.hasSize) return UsageError(args.command + ": missing --size WxH");
        if (!OutputType(args.operands[1], type))
            return UsageError(args.command + ": cannot write format of '" + args.operands[1] + "'");
    }

    std::string error;
    const PlatformModule* platform = UsePlatform(error);
    if (!platform) {
        fprintf(stderr, "%s: %s needs the platform module: %s\n", kProgram, args.command.c_str(),
                error.c_str());
        return kFileFailed;
    }
    ShowToolkitMessages(args.verbose);
    StderrReporter reporter(args.verbose);
    const Korvel::XStPushReporter scope(&reporter, true);
    XCImageTool& tool = *XCImageTool::Create();
    try {
        if (isMovie) return Movie(tool, args);
        if (args.command == "preview") return Preview(tool, args, type);
        return Snapleaf(tool, *platform, args, type);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", kProgram, e.what());
        return kFileFailed;
    }
}

}  // namespace vexlorimage

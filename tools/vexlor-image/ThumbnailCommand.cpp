#include "ThumbnailCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "Batch.h"
#include "PictureFiles.h"
#include "common/CommandLine.h"
#include "image/freeimage/ImageTool.h"
#include "image/thumbnail/ThumbnailCache.h"
#include "image/thumbnail/Thumbnailer.h"

namespace vexlorimage {

namespace {

using Korvel::ThumbnailCache;
constexpr unsigned kDefaultSide = 256;
constexpr unsigned kLargestSide = 32768;

// A side from 1 to kLargestSide, or 0.
unsigned SideOf(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned side = static_cast<unsigned>(std::stoul(text));
    return side <= kLargestSide ? side : 0;
}

std::vector<const ThumbnailCache::Flavour*> FlavoursOf(const ThumbnailRequest& request) {
    if (request.size) return {ThumbnailCache::FlavourOf(*request.size)};
    return {ThumbnailCache::FlavourOf("normal"), ThumbnailCache::FlavourOf("large")};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int One(const ThumbnailRequest& request, const QRX::qrx_log* log) {
    const std::string& in = request.operands[0];
    const std::string& out = request.operands[1];
    const unsigned side = request.size ? SideOf(*request.size) : kDefaultSide;
    if (const std::string problem = InputProblem(in); !problem.empty()) {
        Message(in + ": " + problem);
        return vexlortools::kItemFailed;
    }
    if (SameFile(in, out)) {
        Message(in + ": the input and the output are the same file");
        return vexlortools::kItemFailed;
    }
    Korvel::Thumbnail thumbnail;
    const unsigned code = Korvel::MakeThumbnail(in, side, thumbnail, log);
    if (code != 0) {
        Message(in + ": " + ResultText(code) + " (code " + std::to_string(code) + ")");
        return vexlortools::kItemFailed;
    }
    const unsigned written = Korvel::ImageTool(log).save_png(out, *thumbnail.image, thumbnail.alpha,
                                                             ThumbnailCache::KeysOf(in));
    if (written != 0) {
        Message(out + ": " + ResultText(written) + " (code " + std::to_string(written) + ")");
        return vexlortools::kItemFailed;
    }
    return vexlortools::kSuccess;
}

bool CacheOne(const ThumbnailCache& cache, const std::string& path,
              const std::vector<const ThumbnailCache::Flavour*>& flavours,
              const QRX::qrx_log* log) {
    if (const std::string problem = InputProblem(path); !problem.empty()) {
        Message(path + ": " + problem);
        return false;
    }
    const ThumbnailCache::Result result = cache.update(path, flavours, log);
    switch (result.outcome) {
        case ThumbnailCache::Outcome::kMade:
        case ThumbnailCache::Outcome::kUpToDate:
            return true;
        case ThumbnailCache::Outcome::kFailedBefore:
            Message(path + ": failed before; not tried again until the file changes");
            return false;
        case ThumbnailCache::Outcome::kFailed:
            Message(path + ": " + ResultText(result.code) + " (code " +
                    std::to_string(result.code) + ")");
            if (!result.error.empty()) Message(result.error);
            return false;
        case ThumbnailCache::Outcome::kCannotWrite:
            Message(result.error);
            return false;
    }
    return false;
}

}  // namespace

std::string ThumbnailUsageProblem(const ThumbnailRequest& request) {
    if (request.cache) {
        if (request.operands.empty()) return "thumbnail: missing FILE";
        if (request.size && !ThumbnailCache::FlavourOf(*request.size))
            return "thumbnail: invalid cache size '" + *request.size +
                   "' (128, 256, 512 or 1024, or normal, large, x-large or xx-large)";
        return {};
    }
    if (request.operands.size() != 2) return "thumbnail: expects IN and OUT";
    if (request.size && SideOf(*request.size) == 0)
        return "invalid size '" + *request.size + "' (expected 1 to " +
               std::to_string(kLargestSide) + ")";
    return {};
}

int RunThumbnail(const ThumbnailRequest& request, const QRX::qrx_log* log) {
    if (!request.cache) return One(request, log);
    const ThumbnailCache cache;
    const auto flavours = FlavoursOf(request);
    const bool terminal = isatty(STDERR_FILENO);
    const size_t total = request.operands.size();
    const size_t done = RunBatch(request.operands, request.jobs, terminal, [&](size_t i) {
        return CacheOne(cache, request.operands[i], flavours, log);
    });
    if (terminal) fprintf(stderr, "%zu of %zu files have their thumbnails\n", done, total);
    return done == total ? vexlortools::kSuccess : vexlortools::kItemFailed;
}

}  // namespace vexlorimage

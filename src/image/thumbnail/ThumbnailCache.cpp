#include "image/thumbnail/ThumbnailCache.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/Md5.h"
#include "foundation/qrx_path.h"
#include "image/freeimage/ImageTool.h"
#include "image/thumbnail/Thumbnailer.h"

namespace Korvel {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr const char kFailureFolder[] = "fail/vexlor";

using Keys = std::vector<std::pair<std::string, std::string>>;

std::string Lookup(const std::map<std::string, std::string>& keys, const char* key) {
    const auto found = keys.find(key);
    return found == keys.end() ? std::string() : found->second;
}

uint32_t BigEndian(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Whether the PNG at `png` was made for this URI and modification time.
bool Matches(const std::string& png, const std::string& uri, const std::string& mtime) {
    const auto keys = ThumbnailCache::ReadTextKeys(png);
    return Lookup(keys, "Thumb::URI") == uri && Lookup(keys, "Thumb::MTime") == mtime;
}

}  // namespace

const std::vector<ThumbnailCache::Flavour>& ThumbnailCache::Flavours() {
    static const std::vector<Flavour> kFlavours = {
        {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
    return kFlavours;
}

const ThumbnailCache::Flavour* ThumbnailCache::FlavourOf(std::string_view text) {
    for (const Flavour& flavour : Flavours())
        if (text == flavour.folder || text == std::to_string(flavour.side)) return &flavour;
    return nullptr;
}

ThumbnailCache::ThumbnailCache(std::string root) : mRoot(std::move(root)) {
    if (!mRoot.empty()) return;
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    // The variable counts only when it holds an absolute path.
    if (cache && cache[0] == '/')
        mRoot = cache;
    else
        mRoot = std::string(home && home[0] ? home : "") + "/.cache";
    mRoot += "/thumbnails";
}

std::string ThumbnailCache::FileUri(const std::string& path) {
    std::filesystem::path absolute(path);
    if (absolute.is_relative()) {
        std::error_code error;
        absolute = std::filesystem::current_path(error) / absolute;
    }
    std::string clean = absolute.lexically_normal().string();
    // A folder's trailing slash is not part of a file's name.
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    static const char kKept[] = "!$&'()*+,-./:=@_~";
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : clean) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr(kKept, c))) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

Keys ThumbnailCache::KeysOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    Keys keys = {{"Thumb::URI", FileUri(path)},
                 {"Thumb::MTime", std::to_string(static_cast<long long>(st.st_mtime))},
                 {"Thumb::Size", std::to_string(static_cast<long long>(st.st_size))}};
    const std::string mime = MimeTypeOf(path);
    if (!mime.empty()) keys.emplace_back("Thumb::Mimetype", mime);
    return keys;
}

std::string ThumbnailCache::thumbnailPath(const std::string& uri, const Flavour& flavour) const {
    return mRoot + "/" + flavour.folder + "/" + Md5Hex(uri) + ".png";
}

std::string ThumbnailCache::failurePath(const std::string& uri) const {
    return mRoot + "/" + kFailureFolder + "/" + Md5Hex(uri) + ".png";
}

std::map<std::string, std::string> ThumbnailCache::ReadTextKeys(const std::string& png) {
    std::map<std::string, std::string> keys;
    FILE* file = QRX::qrx_path::open_regular(png);
    if (!file) return keys;
    std::string bytes(1 << 20, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return keys;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Chunks: length, type, data, CRC; the text keys come before the pixels.
    for (size_t at = 8; bytes.size() - at >= 12;) {
        const uint32_t length = BigEndian(data + at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > bytes.size() - at - 12) break;
        if (type == "tEXt") {
            const std::string text = bytes.substr(at + 8, length);
            const size_t nul = text.find('\0');
            if (nul != std::string::npos) keys.emplace(text.substr(0, nul), text.substr(nul + 1));
        }
        at += 12 + size_t{length};
    }
    return keys;
}

bool ThumbnailCache::makeFolder(const std::string& folder, std::string& error) const {
    // Each missing folder from the root down, owner-only.
    std::string path;
    const std::string relative = folder.substr(mRoot.size());
    std::vector<std::string> chain = {mRoot};
    for (size_t at = 0; at < relative.size();) {
        const size_t slash = relative.find('/', at + 1);
        chain.push_back(mRoot + relative.substr(0, slash));
        if (slash == std::string::npos) break;
        at = slash;
    }
    for (const std::string& step : chain) {
        if (mkdir(step.c_str(), kFolderMode) == 0 || errno == EEXIST) continue;
        // The root's own parents (~/.cache) may be missing too.
        if (errno == ENOENT && step == mRoot) {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(step).parent_path(), ignored);
            if (mkdir(step.c_str(), kFolderMode) == 0 || errno == EEXIST) continue;
        }
        error = step + ": " + strerror(errno);
        return false;
    }
    return true;
}

ThumbnailCache::Result ThumbnailCache::update(const std::string& path,
                                              const std::vector<const Flavour*>& flavours,
                                              const QRX::qrx_log* log) const {
    Result result;
    const Keys keys = KeysOf(path);
    if (keys.empty()) {
        result.outcome = Outcome::kFailed;
        result.code = QRX::QRX_IMAGE_CANNOT_OPEN;
        return result;
    }
    const std::string& uri = keys[0].second;
    const std::string& mtime = keys[1].second;

    // The flavours still to make, largest first: the others come from it.
    std::vector<const Flavour*> wanted;
    for (const Flavour* flavour : flavours)
        if (!Matches(thumbnailPath(uri, *flavour), uri, mtime)) wanted.push_back(flavour);
    if (wanted.empty()) {
        result.outcome = Outcome::kUpToDate;
        return result;
    }
    const std::string failure = failurePath(uri);
    if (Matches(failure, uri, mtime)) {
        result.outcome = Outcome::kFailedBefore;
        return result;
    }
    std::sort(wanted.begin(), wanted.end(),
              [](const Flavour* a, const Flavour* b) { return a->side > b->side; });

    const ImageTool tool(log);
    Thumbnail thumbnail;
    result.code = MakeThumbnail(path, wanted.front()->side, thumbnail, log);
    if (result.code != QRX::QRX_IMAGE_OK) {
        result.outcome = Outcome::kFailed;
        // Memory may be there another time: no record.
        if (result.code == QRX::QRX_IMAGE_CANNOT_ALLOCATE) return result;
        // The record: a 1 x 1 transparent PNG with the URI and the time.
        const std::string folder = mRoot + "/" + kFailureFolder;
        QRX::qrx_image_RGBAn8 empty(1, 1);
        if (empty.pixels) empty.pixels[0] = QRX::qrx_RGBAn8(0, 0, 0, 0);
        if (!makeFolder(folder, result.error) ||
            tool.save_png(failure, empty, true, {keys[0], keys[1]}, kFileMode) != 0) {
            if (result.error.empty()) result.error = failure + ": cannot be written";
        }
        return result;
    }
    for (const Flavour* flavour : wanted) {
        std::unique_ptr<QRX::qrx_image_RGBAn8> smaller;
        const QRX::qrx_image_RGBAn8* image = thumbnail.image.get();
        if (std::max(image->width, image->height) > flavour->side) {
            smaller = ReduceToFit(*image, flavour->side);
            if (!smaller) {
                result.outcome = Outcome::kCannotWrite;
                result.error = path + ": out of memory";
                return result;
            }
            image = smaller.get();
        }
        const std::string target = thumbnailPath(uri, *flavour);
        if (!makeFolder(mRoot + "/" + flavour->folder, result.error)) {
            result.outcome = Outcome::kCannotWrite;
            return result;
        }
        if (tool.save_png(target, *image, thumbnail.alpha, keys, kFileMode) != 0) {
            result.outcome = Outcome::kCannotWrite;
            result.error = target + ": cannot be written";
            return result;
        }
    }
    result.outcome = Outcome::kMade;
    return result;
}

}  // namespace Korvel

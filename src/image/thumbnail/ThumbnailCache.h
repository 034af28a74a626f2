// The desktop's shared thumbnail cache, as file managers read it:
// $XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/<MD5 of the
// file's URI>.png, for 128, 256, 512 and 1024 pixels, each PNG carrying the
// file's URI, modification time, size and MIME type as text keys. Folders are
// made owner-only (0700), thumbnails written owner-only (0600) and atomically.
// A thumbnail whose URI and modification time match the file is up to date
// and not made again; a file that cannot be read gets a failure record in
// fail/vexlor/ and is not tried again until it changes. Objects hold only
// their root folder; any number may be used from one thread each (separate
// processes may share the cache: every file appears whole or not at all).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/qrx_log.h"

namespace Korvel {

/// The desktop's shared thumbnail cache, as file managers read it: one PNG
/// per file and size under the root, named by the MD5 of the file's URI and
/// carrying the file's URI, modification time, size and MIME type as text
/// keys. A thumbnail whose URI and modification time match the file is up to
/// date; a file that cannot be read gets a failure record and is not tried
/// again until it changes. An object holds only its root folder; any number
/// may be used from one thread each, and processes may share the cache.
class ThumbnailCache {
public:
    /// One thumbnail size and the folder that holds it.
    struct Flavour {
        const char* folder;  ///< "normal", "large", "x-large" or "xx-large"
        unsigned side;       ///< 128, 256, 512 or 1024
    };
    /// The four flavours, smallest first.
    static const std::vector<Flavour>& Flavours();
    /// The flavour of a folder name or of a side in pixels ("large" or
    /// "256"); null for anything else.
    static const Flavour* FlavourOf(std::string_view text);

    /// The cache under `root`, or under the user's ($XDG_CACHE_HOME, else
    /// ~/.cache, then "thumbnails") when `root` is empty.
    explicit ThumbnailCache(std::string root = {});
    /// The root folder.
    [[nodiscard]] const std::string& root() const { return mRoot; }

    /// The "file://" URI of a path: made absolute against the working folder,
    /// "." and ".." taken out, every byte but letters, digits and
    /// "!$&'()*+,-./:=@_~" written as \%XX.
    static std::string FileUri(const std::string& path);
    /// The text keys of a thumbnail of `path`: `Thumb::URI`, `Thumb::MTime` (whole
    /// seconds), `Thumb::Size` (bytes) and `Thumb::Mimetype` (when the extension
    /// tells it), in that order; empty when the file cannot be examined.
    static std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& path);
    /// Where the thumbnail of `uri` of a flavour lives.
    [[nodiscard]] std::string thumbnailPath(const std::string& uri, const Flavour& flavour) const;
    /// Where the failure record of `uri` lives.
    [[nodiscard]] std::string failurePath(const std::string& uri) const;

    /// The text keys of a PNG file (those before its pixels); empty when the
    /// file is not a PNG. Reads at most the first megabyte.
    static std::map<std::string, std::string> ReadTextKeys(const std::string& png);

    /// How update() ended.
    enum class Outcome {
        kMade,          ///< every thumbnail asked for was written
        kUpToDate,      ///< they were all there already
        kFailedBefore,  ///< a failure record of this version of the file: not tried
        kFailed,        ///< the file cannot be read: a failure record was written (none
                        ///< when memory ran out, or the file cannot be examined)
        kCannotWrite    ///< the cache cannot be written
    };
    /// The answer of update().
    struct Result {
        Outcome outcome = Outcome::kFailed;  ///< how it ended
        unsigned code = 0;                   ///< the image result code of a failed read
        std::string error;  ///< why the cache (or a failure record) cannot be written
    };
    /// Brings the thumbnails of `path` in `flavours` up to date, decoding the
    /// file at most once (the smaller thumbnails are made from the largest).
    /// Folders are made owner-only (0700) and thumbnails written owner-only
    /// (0600), each whole or not at all. Decoders report to `log` when set.
    Result update(const std::string& path, const std::vector<const Flavour*>& flavours,
                  const QRX::qrx_log* log = nullptr) const;

private:
    // Creates a folder of the cache (and the root) owner-only.
    bool makeFolder(const std::string& folder, std::string& error) const;

    std::string mRoot;
};

}  // namespace Korvel

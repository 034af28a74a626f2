// File-level PSD entry: loads the merged picture of a version-1, 8-bit RGB
// document into a top-down RGBA image and reads a document's size. Results are
// the image result codes; the tool holds an optional log it does not own.
#pragma once

#include <functional>
#include <string>

#include "foundation/qrx_log.h"
#include "image/psd/qrx_psd.h"
#include "image/qrx_timage.h"

namespace QRX {

/// File-level PSD entry: loads the merged picture of a version-1, 8-bit RGB
/// document into a top-down RGBA image (straight alpha, opaque for three
/// channels) and reads a document's size. Results are the image result
/// codes; failures of a load are reported to the optional log. A plain
/// value; one thread at a time per image.
class qrx_psdtool {
public:
    /// A tool reporting to `tool_log` when set; the log is kept, not owned.
    explicit qrx_psdtool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    /// 0; 32 when the file cannot be opened or its header is refused (also a
    /// pixel count beyond 32 bits); 33, logging "Corrupted PSD file", when the
    /// picture data fail or promise more than the file holds; 64 when the
    /// picture cannot be allocated; 65, logging the refusal, over the pixel
    /// limit.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image) const;
    /// The same, also telling what the file holds (size, channels, depth,
    /// alpha, layer count) on 0.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image,
                                qrx_image_layout& file) const;
    /// load() averaged down while decoding to the size that fits into a square
    /// of `side` (see `qrx_psd::reader::read_merged_reduced`); `file` tells the
    /// document's own size.
    [[nodiscard]] unsigned load_reduced(const std::string& path, unsigned side,
                                        qrx_image_RGBAn8& image, qrx_image_layout& file) const;
    /// What the file holds, from its header and section lengths alone: 0, or
    /// 32 for a file that cannot be opened or is not 8-bit RGB.
    [[nodiscard]] unsigned read_header(const std::string& path, qrx_image_layout& file) const;
    /// 0 with the size from the header, or 32 (as read_header()) leaving the
    /// out-parameters alone.
    [[nodiscard]] unsigned getSize(const std::string& path, int& width, int& height) const;

    const qrx_log* log;  ///< where load failures are reported; not owned, may be null

private:
    unsigned load_with(const std::string& path, qrx_image_layout& file,
                       const std::function<qrx_psd::read_result(qrx_psd::reader&)>& read) const;
};

}  // namespace QRX

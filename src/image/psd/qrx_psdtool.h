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

class qrx_psdtool {
public:
    explicit qrx_psdtool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    // 0; 32 when the file cannot be opened or its header is refused (also a
    // pixel count beyond 32 bits); 33 with "Corrupted PSD file" when the
    // picture data fail or promise more than the file holds; 64 when the
    // picture cannot be allocated.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image) const;
    // The same, also telling what the file holds (size, channels, depth,
    // alpha, layer count) on 0.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image,
                                qrx_image_layout& file) const;
    // load() averaged down while decoding to the size that fits into a square
    // of `side` (see qrx_psd::reader::read_merged_reduced); `file` tells the
    // document's own size.
    [[nodiscard]] unsigned load_reduced(const std::string& path, unsigned side,
                                        qrx_image_RGBAn8& image, qrx_image_layout& file) const;
    // What the file holds, from its header and section lengths alone: 0 or 32.
    [[nodiscard]] unsigned read_header(const std::string& path, qrx_image_layout& file) const;
    // 0 with the size, or 32.
    [[nodiscard]] unsigned getSize(const std::string& path, int& width, int& height) const;

    const qrx_log* log;

private:
    unsigned load_with(const std::string& path, qrx_image_layout& file,
                       const std::function<qrx_psd::read_result(qrx_psd::reader&)>& read) const;
};

}  // namespace QRX

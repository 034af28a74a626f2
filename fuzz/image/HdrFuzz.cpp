// libFuzzer target of the Radiance HDR loader, through the file-level tool:
// the bytes are the file. Result codes are expected. Whatever the code, a
// loaded picture holds exactly width x height pixels and reports the header's
// size. A file that loads is saved and loaded back unchanged, and its previews
// have the size they announce.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "image/hdr/qrx_hdrtool.h"
#include "image/hdr/qrx_image_hdr.h"
#include "support/FuzzImage.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace QRX;
    static fuzzsupport::MemoryFile file("hdr");
    static const fuzzsupport::ScratchFolder folder("hdr");
    const std::string saved = folder.File("saved.hdr");
    file.Assign(data, size);
    const qrx_hdrtool tool;

    qrx_image_hdr image;
    const unsigned code = tool.load(file.path(), image);
    FUZZ_CHECK(fuzzsupport::KnownLoadCode(code), "unknown result code %u", code);
    if (code == QRX_IMAGE_CANNOT_OPEN || code == QRX_IMAGE_CANNOT_ALLOCATE) return 0;

    fuzzsupport::CheckPixels(image, "load");
    uint32_t width = 0, height = 0;
    FUZZ_CHECK(tool.size(file.path(), width, height) == QRX_IMAGE_OK,
               "size refuses a file that loads");
    if (code == QRX_IMAGE_OK || image.pixel_count() > 0) {
        FUZZ_CHECK(width == image.width && height == image.height, "size %ux%u, load %ux%u", width,
                   height, image.width, image.height);
    }
    if (code != QRX_IMAGE_OK) return 0;
    FUZZ_CHECK(image.file_width == width && image.file_height == height,
               "file size fields not filled");

    if (image.pixel_count() > (1u << 20)) return 0;
    for (const bool toneMap : {false, true}) {
        for (const unsigned w : {0u, 64u, 7u}) {
            std::unique_ptr<qrx_image_RGBAn8> preview(
                image.get_displayable_rgba_image(w, w / 2 + 1, toneMap));
            FUZZ_CHECK(preview != nullptr, "no preview");
            fuzzsupport::CheckPixels(*preview, "preview");
        }
    }
    FUZZ_CHECK(tool.save(saved, image) == QRX_IMAGE_OK, "cannot save a loaded picture");
    qrx_image_hdr back;
    FUZZ_CHECK(tool.load(saved, back) == QRX_IMAGE_OK, "cannot load a saved picture");
    FUZZ_CHECK(fuzzsupport::SamePixels(image, back), "saved picture loads back different");
    return 0;
}

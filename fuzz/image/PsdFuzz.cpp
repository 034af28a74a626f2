// libFuzzer target of the PSD loader, through the file-level tool: the bytes
// are the file. Result codes are expected. Whatever the code, a loaded picture
// holds exactly width x height pixels; a three-channel document loads opaque.
// A picture that loads is written as a one-layer document (raw and PackBits)
// and loads back unchanged.
#include <cstddef>
#include <cstdint>

#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"
#include "support/FuzzImage.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace QRX;
    static fuzzsupport::MemoryFile file("psd");
    static const fuzzsupport::ScratchFolder folder("psd");
    const std::string layer = folder.File("layer.tga");
    const std::string written = folder.File("written.psd");
    file.Assign(data, size);
    const qrx_psdtool tool;

    qrx_image_RGBAn8 image;
    const unsigned code = tool.load(file.path(), image);
    FUZZ_CHECK(fuzzsupport::KnownLoadCode(code), "unknown result code %u", code);
    if (code == QRX_IMAGE_CANNOT_OPEN || code == QRX_IMAGE_CANNOT_ALLOCATE) return 0;

    fuzzsupport::CheckPixels(image, "load");
    int width = -1, height = -1;
    FUZZ_CHECK(tool.getSize(file.path(), width, height) == QRX_IMAGE_OK,
               "getSize refuses a file that loads");
    if (code != QRX_IMAGE_OK) return 0;
    FUZZ_CHECK(static_cast<unsigned>(width) == image.width &&
                   static_cast<unsigned>(height) == image.height,
               "getSize %dx%d, load %ux%u", width, height, image.width, image.height);
    FUZZ_CHECK(!image.y_inverted, "loaded picture is not top-down");

    qrx_psd::reader in;
    FUZZ_CHECK(in.open(file.path()), "reader refuses a file that loads");
    if (in.psd_header()->channels == 3) {
        for (uint64_t i = 0; i < image.pixel_count(); ++i)
            FUZZ_CHECK(image.pixels[i].a == 255, "three-channel document with alpha %u",
                       image.pixels[i].a);
    }

    if (image.pixel_count() == 0 || image.pixel_count() > (1u << 18) || image.width > 0xFFFF ||
        image.height > 0xFFFF)
        return 0;
    FUZZ_CHECK(qrx_tgatool().save(layer, image) == QRX_IMAGE_OK, "cannot save the layer");
    for (const uint32_t compression : {0u, 1u}) {
        qrx_psd::writer out;
        out.compression = compression;
        FUZZ_CHECK(out.add(layer, qrx_psd::BLEND_NORMAL, 255), "cannot add the layer");
        if (!out.write(written)) {
            // PackBits row counts are 16 bits: only very wide rows may fail.
            FUZZ_CHECK(compression == 1 && image.width > 0xFF00, "cannot write a %ux%u document",
                       image.width, image.height);
            continue;
        }
        qrx_image_RGBAn8 back;
        FUZZ_CHECK(tool.load(written, back) == QRX_IMAGE_OK, "cannot load a written document");
        FUZZ_CHECK(fuzzsupport::SamePixels(image, back), "written document loads back different");
    }
    return 0;
}

// libFuzzer target of the TGA loader, through the file-level tool: the bytes
// are the file. Result codes are expected. Whatever the code, a loaded image
// holds exactly width x height pixels, and loading again into an image of the
// same size gives the same pixels. A file that loads is saved and loaded back
// unchanged; a small one also goes through the rewriting tool (colour-mapped
// conversion, palette change, resize).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tgatool.h"
#include "support/FuzzImage.h"
#include "support/FuzzSupport.h"

namespace {

// A folder of its own for the saved file and the rewriting tool, which write
// temporary files next to their target.
const fuzzsupport::ScratchFolder& Folder() {
    static const fuzzsupport::ScratchFolder folder("tga");
    return folder;
}

void Rewrite(const uint8_t* data, size_t size, const QRX::qrx_image_RGBAn8& image) {
    using namespace QRX;
    const fuzzsupport::ScratchFolder& folder = Folder();
    const std::string work = folder.File("work.tga");
    FILE* file = std::fopen(work.c_str(), "wb");
    FUZZ_CHECK(
        file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
        "cannot write the work file");
    const qrx_tgatool tool;
    qrx_tga::tool rewrite(work);
    qrx_tga::reader probe;
    FUZZ_CHECK(probe.open(work), "reader refuses a file that loads");
    const uint32_t wanted = qrx_tga::COLOR_MAPPED | qrx_tga::ALPHA;
    const bool already = (probe.get_header().flags & wanted) == wanted;
    probe.close();
    // At most 4096 pixels: the palette holds every colour, the conversion is exact.
    FUZZ_CHECK(rewrite.convert(wanted) != already, "colour-mapped conversion failed");
    qrx_image_RGBAn8 converted;
    FUZZ_CHECK(tool.load(work, converted) == QRX_IMAGE_OK, "converted file does not load");
    FUZZ_CHECK(fuzzsupport::SamePixels(image, converted), "converted file loads different");
    FUZZ_CHECK(rewrite.random(), "palette change failed on a colour-mapped file");
    qrx_image_RGBAn8 coloured;
    FUZZ_CHECK(tool.load(work, coloured) == QRX_IMAGE_OK && coloured.width == image.width &&
                   coloured.height == image.height,
               "file with a changed palette does not load");
    const unsigned width = image.width / 2 + 1;
    const unsigned height = image.height / 2 + 1;
    FUZZ_CHECK(rewrite.resize(folder.File("sized.tga"), width, height), "resize failed");
    qrx_image_RGBAn8 sized;
    FUZZ_CHECK(tool.load(folder.File("sized.tga"), sized) == QRX_IMAGE_OK && sized.width == width &&
                   sized.height == height,
               "resized file does not load at its size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace QRX;
    static fuzzsupport::MemoryFile file("tga");
    const std::string saved = Folder().File("saved.tga");
    file.Assign(data, size);
    const qrx_tgatool tool;

    qrx_image_RGBAn8 image;
    const unsigned code = tool.load(file.path(), image);
    FUZZ_CHECK(fuzzsupport::KnownLoadCode(code), "unknown result code %u", code);
    (void)tool.has_alpha_channel(file.path());
    if (code == QRX_IMAGE_CANNOT_OPEN || code == QRX_IMAGE_CANNOT_ALLOCATE) return 0;

    fuzzsupport::CheckPixels(image, "load");
    int width = -1, height = -1;
    FUZZ_CHECK(tool.getSize(file.path(), width, height) == QRX_IMAGE_OK,
               "getSize refuses a file that loads");
    // Data the file cannot hold are refused before the image changes.
    const bool untouched = code == QRX_IMAGE_CORRUPTED && image.width == 0 && image.height == 0;
    FUZZ_CHECK(untouched || (static_cast<unsigned>(width) == image.width &&
                             static_cast<unsigned>(height) == image.height),
               "getSize %dx%d, load %ux%u", width, height, image.width, image.height);

    // Loading into an image of the same size reuses its array.
    qrx_image_RGBAn8 reused(image.width, image.height);
    if (reused.pixels)
        std::memset(static_cast<void*>(reused.pixels), 0xAB, reused.pixel_count() * 4);
    const unsigned again = tool.load(file.path(), reused);
    FUZZ_CHECK(again == code, "second load gives %u, first %u", again, code);
    FUZZ_CHECK(fuzzsupport::SamePixels(image, reused), "second load gives other pixels");
    if (code != QRX_IMAGE_OK) return 0;
    FUZZ_CHECK(!image.y_inverted, "loaded image is not top-down");

    if (image.pixel_count() > (1u << 20)) return 0;
    FUZZ_CHECK(tool.save(saved, image) == QRX_IMAGE_OK, "cannot save a loaded image");
    qrx_image_RGBAn8 back;
    FUZZ_CHECK(tool.load(saved, back) == QRX_IMAGE_OK, "cannot load a saved image");
    FUZZ_CHECK(fuzzsupport::SamePixels(image, back), "saved image loads back different");
    if (image.pixel_count() > 0 && image.pixel_count() <= 4096) Rewrite(data, size, image);
    return 0;
}

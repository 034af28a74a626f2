// Helpers shared by the image tests: the fixture folder, little byte builders
// for hand-made files, and pixel comparison.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qrx_log.h"
#include "image/qrx_timage.h"

namespace imagetest {

// tests/data/image/<name>: from KORVEL_TEST_DATA under ctest, else next to
// this source file.
inline std::string DataPath(const std::string& name) {
    if (const char* root = std::getenv("KORVEL_TEST_DATA"))
        return std::string(root) + "/image/" + name;
    std::string here = __FILE__;
    here.resize(here.rfind('/'));
    return here + "/../data/image/" + name;
}

// The built vexlor-image command, or null when the suite is built without it.
#ifdef VEXLOR_IMAGE_COMMAND
inline constexpr const char* kVexlorImageCommand = VEXLOR_IMAGE_COMMAND;
#else
inline constexpr const char* kVexlorImageCommand = nullptr;
#endif

// Appends numbers in little or big byte order.
struct Bytes {
    std::string data;

    Bytes& u8(unsigned v) {
        data.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    Bytes& text(const std::string& t) {
        data += t;
        return *this;
    }
    Bytes& fill(size_t count, unsigned v) {
        data.append(count, static_cast<char>(v));
        return *this;
    }
};

inline std::vector<QRX::qrx_RGBAn8> Pixels(const QRX::qrx_image_RGBAn8& image) {
    if (!image.pixels) return {};
    return std::vector<QRX::qrx_RGBAn8>(image.pixels, image.pixels + image.pixel_count());
}

// A deterministic picture with varied colours and alpha.
inline void FillPattern(QRX::qrx_image_RGBAn8& image, unsigned seed = 1) {
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
            image.at(x, y) = QRX::qrx_RGBAn8(static_cast<unsigned char>(x * 7 + seed),
                                             static_cast<unsigned char>(y * 13 + seed * 3),
                                             static_cast<unsigned char>((x ^ y) * 5),
                                             static_cast<unsigned char>(255 - ((x + y) & 63)));
}

// A log that keeps its lines.
class RecordingLog : public QRX::qrx_log {
public:
    void output(const char* line) const override { lines.emplace_back(line); }
    mutable std::vector<std::string> lines;
};

// The whole file as an RGBA picture decoded by another program (tests/data).
inline std::vector<QRX::qrx_RGBAn8> ReferencePixels(const std::string& path) {
    std::vector<QRX::qrx_RGBAn8> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    QRX::qrx_RGBAn8 p;
    while (fread(&p, 4, 1, f) == 1)
        out.push_back(p);
    fclose(f);
    return out;
}

// A run-length grey TGA of width x height pixels, all one level: 2 bytes of
// file per 128 pixels, so that a few megabytes promise gigabytes.
inline std::string RunLengthGreyTga(unsigned width, unsigned height) {
    Bytes tga;
    tga.u8(0).u8(0).u8(11).fill(9, 0).le16(width).le16(height).u8(8).u8(0x20);
    const uint64_t pixels = uint64_t{width} * height;
    tga.data.reserve(tga.data.size() + pixels / 128 * 2 + 2);
    for (uint64_t i = 0; i < pixels / 128; ++i)
        tga.data += "\xFF\x4D";
    if (pixels % 128) tga.u8(0x80 | (pixels % 128 - 1)).u8(0x4D);
    return tga.data;
}

// Runs a shell command, answering its exit status.
inline int Run(const std::string& command) {
    return std::system(command.c_str());
}

// Whether the third-party programs the comparisons use are installed.
inline bool HaveImageMagick() {
    return Run("convert -version > /dev/null 2>&1") == 0;
}
inline bool HavePillow() {
    return Run("/usr/bin/python3 -c 'import PIL' > /dev/null 2>&1") == 0;
}

}  // namespace imagetest

// Helpers of the image and movie proxy tests: running the command-line
// programs that make and check the fixtures (ffmpeg, ImageMagick's identify),
// and small pictures.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "TestSupport.h"
#include "image/qrx_timage.h"

namespace mediatest {

using testsupport::CaptureStderr;

// Runs a shell command; its standard output, or nothing when it fails.
inline bool Run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    std::string out;
    std::array<char, 256> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (output) *output = out;
    return status == 0;
}

inline bool HasProgram(const std::string& name) {
    return Run("command -v " + name);
}

// "FORMAT WIDTH HEIGHT" as ImageMagick sees the file's first picture. A TGA
// file has no signature: ImageMagick is told to read it as one.
inline std::string Identify(const std::string& path, const std::string& expected = {}) {
    std::string out;
    const std::string prefix = expected == "TGA" ? "tga:" : "";
    if (!Run("identify -format '%m %w %h\\n' '" + prefix + path + "'", &out)) return {};
    const size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
}

// A movie of `seconds` at 10 frames a second made by ffmpeg: red, turning blue
// after one second. Extra arguments go before the output name.
inline bool MakeMovie(const std::string& path, const std::string& size, double seconds,
                      const std::string& extra = "-c:v mpeg4") {
    return Run("ffmpeg -v error -y -f lavfi -i 'color=c=red:s=" + size +
               ":r=10:d=" + std::to_string(seconds) +
               ",drawbox=x=0:y=0:w=iw:h=ih:color=blue:t=fill:enable=gte(t\\,1)' " + extra + " '" +
               path + "'");
}

inline void Fill(QRX::qrx_image_RGBAn8& image, QRX::qrx_RGBAn8 colour) {
    for (unsigned i = 0; i < image.width * image.height; ++i)
        image.pixels[i] = colour;
}

// Within `tolerance` on each colour channel.
inline bool Near(const QRX::qrx_RGBAn8& a, const QRX::qrx_RGBAn8& b, int tolerance) {
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance &&
           abs(a.b - b.b) <= tolerance;
}

}  // namespace mediatest

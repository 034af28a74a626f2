// The vexlor-image commands that go through the image services and the
// platform's image and movie proxies: "preview", "snapleaf" and "movie".
#pragma once

#include "image/qrx_timage.h"

namespace vexlorimage {

// Fits `source` into width x height keeping its shape, through the image
// services' stretch; false when nothing came out.
[[nodiscard]] bool ResizePicture(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8& target,
                                 int width, int height);

// Help lines of these commands, for the program's help text.
extern const char kMediaCommandsHelp[];

// Runs the command when argv names one of these commands (options before it
// may only be -v or --verbose; -h and --help are left to the caller): answers
// the exit status, 0 on success, 1 when a file fails, 2 on a usage error.
// Answers -1, having done nothing, for any other command line.
int RunMediaCommand(int argc, char** argv);

}  // namespace vexlorimage

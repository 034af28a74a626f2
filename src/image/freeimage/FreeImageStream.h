// Private to the image layer: FreeImage's input and output through a standard
// I/O stream, the callbacks every reader and writer of the library hands it,
// with the FILE* as handle. A short write marks the stream as failed, so a
// save can report it. Any thread (the stream belongs to its caller).
#pragma once

#include <FreeImage.h>

namespace QRX {

FreeImageIO FreeImageStreamIO();

}  // namespace QRX

#include "image/qrx_byte_source.h"

#include <sys/stat.h>

namespace QRX {

int64_t qrx_remaining_bytes(FILE* file) {
    if (!file) return -1;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const off_t position = ftello(file);
    if (position < 0) return -1;
    return info.st_size > position ? static_cast<int64_t>(info.st_size - position) : 0;
}

}  // namespace QRX

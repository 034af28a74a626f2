#include "image/qrx_image_file.h"

#include <limits>

namespace QRX {
namespace qrx_image_file {

bool handle::open_mode(const std::string& path, const qrx_path::mode& mode) {
    if (_file) return false;
    if (mode == qrx_path::write) {
        _out = std::make_unique<Korvel::AtomicFile>(path);
        if (_out->open()) _file = _out->stream();
        if (!_file) _out.reset();
    } else {
        _file = qrx_path(path).open(mode);
    }
    _url = path;
    if (!_file) {
        close();
        return false;
    }
    if (_header) {
        const bool done = mode == qrx_path::read ? _header->read(_file) : _header->write(_file);
        if (!done) {
            close();
            return false;
        }
    }
    const off_t position = ftello(_file);
    if (position < 0) {
        close();
        return false;
    }
    _data_offset = position;
    return true;
}

void handle::close() {
    if (_out)
        _out.reset();  // discards what was not committed
    else if (_file)
        fclose(_file);
    _file = nullptr;
    _header.reset();
    _data_offset = 0;
}

bool handle::commit() {
    const bool done = _out && _out->commit();
    close();
    return done;
}

bool handle::seek_size(uint64_t index, uint64_t size) {
    if (!valid()) return false;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (size != 0 && index > (limit - static_cast<uint64_t>(_data_offset)) / size) return false;
    return fseeko(_file, static_cast<off_t>(_data_offset + index * size), SEEK_SET) == 0;
}

}  // namespace qrx_image_file
}  // namespace QRX

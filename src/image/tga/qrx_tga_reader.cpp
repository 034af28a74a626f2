#include <memory>
#include <vector>

#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tga_decode.h"

namespace QRX {
namespace qrx_tga {

bool object::open_mode(const std::string& path, const qrx_path::mode& mode) {
    if (_file) return false;
    _path = path;
    _header.flags = NO_HEADER;
    if (mode != qrx_path::write) {
        _file = qrx_path(path).open(mode);
        return _file != nullptr;
    }
    _out = std::make_unique<Korvel::AtomicFile>(path);
    if (_out->open()) _file = _out->stream();
    if (!_file) _out.reset();
    return _file != nullptr;
}

bool object::close() {
    const bool wasOpen = _file != nullptr;
    if (_out)
        _out.reset();  // discards what was not committed
    else if (_file)
        fclose(_file);
    _file = nullptr;
    _header.flags = NO_HEADER;
    return wasOpen;
}

bool object::commit() {
    if (!_out) return false;
    const bool done = _out->commit();
    _out.reset();
    _file = nullptr;
    _header.flags = NO_HEADER;
    return done;
}

bool object::seek(uint64_t index) {
    if (!_file || (_header.flags & NO_HEADER)) return false;
    uint64_t offset = 0;
    if (!qrx_checked_mul(index, _header.pixel_bytes(), offset) ||
        !qrx_checked_add(offset, _header.pixel_offset, offset) || offset > INT64_MAX)
        return false;
    return fseeko(_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool reader::open(const std::string& path) {
    if (!open_mode(path, qrx_path::read)) return false;
    if (_header.read(_file)) return true;
    _header.flags = NO_HEADER;
    return false;
}

bool reader::read(bgra* out, unsigned n) {
    if (!_file || (_header.flags & (NO_HEADER | RLE))) return false;
    const detail::kind k = detail::pixel_kind(_header);
    if (k == detail::kind::unsupported) return false;
    const size_t bytes = size_t{n} * detail::kind_bytes(k);
    std::vector<uint8_t> raw(bytes);
    if (fread(raw.data(), 1, bytes, _file) != bytes) return false;
    std::unique_ptr<detail::palette_lut> lut;
    if (_header.flags & COLOR_MAPPED) lut = std::make_unique<detail::palette_lut>(_header, false);
    detail::convert(k, false, lut.get(), raw.data(), reinterpret_cast<uint8_t*>(out), n);
    return true;
}

bool reader::read(bgr* out, unsigned n) {
    std::vector<bgra> full(n);
    // Colour indices outside the palette leave their pixel as it was.
    for (unsigned i = 0; i < n; ++i)
        full[i] = bgra{out[i].b, out[i].g, out[i].r, 255};
    if (!read(full.data(), n)) return false;
    for (unsigned i = 0; i < n; ++i)
        out[i] = full[i];
    return true;
}

bool reader::read(bgr16* out, unsigned n) {
    if (!_file || (_header.flags & NO_HEADER)) return false;
    return fread(out, sizeof(bgr16), n, _file) == n;
}

bool reader::read(gray8* out, unsigned n) {
    if (!_file || (_header.flags & NO_HEADER)) return false;
    return fread(out, sizeof(gray8), n, _file) == n;
}

bool reader::read(uint16_t* out, unsigned n) {
    if (!_file || (_header.flags & (NO_HEADER | RLE)) || !(_header.flags & COLOR_MAPPED))
        return false;
    std::vector<uint8_t> raw(size_t{n} * 2);
    if (fread(raw.data(), 1, raw.size(), _file) != raw.size()) return false;
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    return true;
}

bool reader::read(uint8_t* out, unsigned n) {
    if (!_file || (_header.flags & (NO_HEADER | RLE)) || !(_header.flags & COLOR_MAPPED))
        return false;
    return fread(out, 1, n, _file) == n;
}

bool reader::read(bgra* out) {
    if (!_file || (_header.flags & NO_HEADER) || !(_header.flags & RLE)) return false;
    const detail::kind k = detail::pixel_kind(_header);
    if (k == detail::kind::unsupported || !seek(0)) return false;
    std::unique_ptr<detail::palette_lut> lut;
    if (_header.flags & COLOR_MAPPED) lut = std::make_unique<detail::palette_lut>(_header, false);
    qrx_byte_source source(_file);
    uint64_t stored = 0;
    return detail::decode_rle(source, k, false, lut.get(), _header.width, _header.height,
                              reinterpret_cast<uint8_t*>(out), false, stored);
}

}  // namespace qrx_tga
}  // namespace QRX

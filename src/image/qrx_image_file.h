// The file handle the HDR and PSD codecs are built on: a path, an open standard
// I/O file and the header object the derived codec creates before each open.
// A handle owns its file and header; close() or destruction releases both.
// A file opened for writing is a new file beside the path that replaces it at
// commit(); closed without commit() it is discarded and the path left as it
// was. A handle is used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/AtomicFile.h"
#include "foundation/qrx_path.h"

namespace QRX {
/// The file handle and header base the HDR and PSD codecs are built on.
namespace qrx_image_file {

/// A file header: parsed from and written to the start of an open file. Not
/// copyable; each codec derives its own.
class header {
public:
    /// An empty header.
    header() = default;
    /// Virtual, for the codecs' headers.
    virtual ~header() = default;
    header(const header&) = delete;
    header& operator=(const header&) = delete;

    /// Parses the header from the start of `file`, leaving the file at the
    /// first byte after it; false when the file holds no valid header.
    [[nodiscard]] virtual bool read(FILE* file) = 0;
    /// Writes the header at the start of `file`; false on a write error.
    [[nodiscard]] virtual bool write(FILE* file) const = 0;
};

/// A path, an open standard I/O file and the header object the derived codec
/// installs before each open. The handle owns its file and header; close()
/// or destruction releases both. A file opened for writing is a new file
/// beside the path that replaces it at commit(); closed without commit() it
/// is discarded and the path left as it was. Not copyable; used by one
/// thread at a time.
class handle {
public:
    /// No file open, no header.
    handle() = default;
    /// Closes as close() does.
    virtual ~handle() { handle::close(); }
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;

    /// Opens `path`; with a header present, reads it (read mode) or writes it
    /// (write and read-write modes), and records the data offset after it.
    /// Fails without change when a file is open; any other failure closes
    /// the handle (deleting the header).
    virtual bool open_mode(const std::string& path, const qrx_path::mode& mode);
    /// Closes the file (discarding one written and not committed), deletes
    /// the header and resets the data offset.
    virtual void close();
    /// Flushes the file opened for writing, puts it in place of the path and
    /// closes the handle; false (the path left as it was) when any write
    /// failed or no file was opened for writing. The handle is closed either
    /// way.
    [[nodiscard]] bool commit();
    /// Positions the file at data_offset + index x size; false when the
    /// handle is not valid, the offset overflows or the seek fails.
    virtual bool seek_size(uint64_t index, uint64_t size);
    /// The path last given to open.
    virtual const std::string& url() const { return _url; }
    /// The header, owned by the handle; null after close().
    virtual qrx_image_file::header* header() const { return _header.get(); }
    /// Whether a file is open and a header present.
    virtual bool valid() const { return _file != nullptr && _header != nullptr; }

    /// Position just after the header, where the pixel data begin.
    [[nodiscard]] int64_t data_offset() const { return _data_offset; }
    /// The open file, or null; owned by the handle.
    [[nodiscard]] FILE* file() const { return _file; }

protected:
    /// Installs the header object used by the next open; the handle takes it.
    void set_header(std::unique_ptr<qrx_image_file::header> created) {
        _header = std::move(created);
    }

    std::string _url;                                 ///< the path last given to open
    FILE* _file = nullptr;                            ///< the open file, owned
    std::unique_ptr<Korvel::AtomicFile> _out;         ///< the file being written, if any
    std::unique_ptr<qrx_image_file::header> _header;  ///< the header, owned
    int64_t _data_offset = 0;                         ///< where the pixel data begin
};

}  // namespace qrx_image_file
}  // namespace QRX

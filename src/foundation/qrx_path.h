// The path type of the image foundation library: opens files in three modes,
// splits names and extensions, lists folders and makes temporary file names.
// A plain value holding one UTF-8 path; not locked.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/qrx_array.h"

namespace QRX {

// The path separator.
inline constexpr char useparator[] = "/";

// Text of the library's string type: a plain copy (null gives empty).
std::string utext(const char* text);
std::string utext(const std::string& text);

// Formatted output to standard output.
void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class qrx_path {
public:
    // Selects the constructor that reads a "file:///" address.
    enum type : int { url = 0 };
    // 0 read ("rb"), 1 write ("wb+", created or truncated), any other value
    // read and write ("rb+").
    enum mode : int { read = 0, write = 1, read_write = 2 };

    // One entry of a folder listing.
    struct filedescriptor {
        std::string name;       // without extension
        std::string extension;  // with its leading "." or empty
        std::string folder;     // the listed folder, ending in the separator
        bool is_folder = false;

        bool operator==(const filedescriptor& other) const {
            return name == other.name && extension == other.extension && folder == other.folder &&
                   is_folder == other.is_folder;
        }
    };
    using filelist = qrx_array<filedescriptor, unsigned>;

    qrx_path() = default;
    qrx_path(const std::string& path) : _path(path) {}       // NOLINT: paths are texts
    qrx_path(const char* path) : _path(path ? path : "") {}  // NOLINT
    // Only addresses beginning with "file:///" are taken, their "%" escapes
    // decoded; any other text leaves the path empty.
    qrx_path(const type& kind, const char* address);

    const std::string& get() const { return _path; }
    const char* c_str() const { return _path.c_str(); }
    void set(const std::string& path) { _path = path; }

    // The caller closes the file. On failure writes a line to standard error.
    // Reading opens regular files only (links followed): a FIFO or a device
    // is refused at once (errno EINVAL), never waited on or read without end.
    FILE* open(const mode& how) const;
    // Opens a regular file for reading as open(read) does, writing no message.
    static FILE* open_regular(const std::string& path);
    bool remove() const;
    bool remove_folder() const;
    // Creates the folder, owner-only.
    bool folder() const;
    bool exist() const;
    bool rename(const std::string& to) const;
    // Copies the file with its data, permission bits, timestamps and extended
    // attributes; the target appears only when complete.
    bool copy(const std::string& to) const;

    // The part after the last separator, without its extension.
    std::string get_name() const;
    // From the last "." of the last component to the end, or empty.
    std::string get_extension() const;
    // Replaces the extension of the last component (appends when it has none).
    void set_extension(const std::string& ext);
    // get_extension() equals `ext` without regard to ASCII letter case.
    bool use_extension(const std::string& ext) const;
    // Up to and including the last separator; empty without one.
    std::string get_path() const;

    static bool is_folder(const std::string& path);
    // Lists a folder ("." and ".." left out), sub-folders' entries right after
    // their own entry when `recursive`. Links are listed, never followed.
    static filelist parse(const std::string& folder, bool recursive);

private:
    std::string _path;
};

class qrx_tmpfile {
public:
    // `folder` followed directly by "_QRX_%x%x.tmp" (processor clock count and a
    // pseudo-random number, lower-case hexadecimal).
    static std::string tmpname(const std::string& folder);
};

}  // namespace QRX

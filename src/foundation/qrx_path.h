// The path type of the image foundation library: opens files in three modes,
// splits names and extensions, lists folders and makes temporary file names.
// A plain value holding one UTF-8 path; not locked.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/qrx_array.h"

namespace QRX {

/// The path separator.
inline constexpr char useparator[] = "/";

/// Text of the library's string type: a plain copy (null gives empty).
///@{
std::string utext(const char* text);
std::string utext(const std::string& text);
///@}

/// Formatted output to standard output; a null format prints nothing.
void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// The path type of the image foundation library: opens files in three
/// modes, splits names and extensions, lists folders and makes temporary file
/// names. A plain value holding one UTF-8 path; not locked. Operations answer
/// false or null on failure, with `errno` set, and never raise.
class qrx_path {
public:
    /// Selects the constructor that reads a "file:///" address.
    enum type : int {
        url = 0  ///< The text is a "file:///" address.
    };
    /// How open() opens the file; any value but `read` and `write` reads and writes.
    enum mode : int {
        read = 0,       ///< Reading ("rb"), regular files only.
        write = 1,      ///< Writing ("wb+"): created or truncated.
        read_write = 2  ///< Reading and writing an existing file ("rb+").
    };

    /// One entry of a folder listing.
    struct filedescriptor {
        std::string name;        ///< The entry's name without extension.
        std::string extension;   ///< The extension with its leading ".", or empty.
        std::string folder;      ///< The listed folder, ending in the separator.
        bool is_folder = false;  ///< Whether the entry is a folder (a link never is).

        /// All four fields equal.
        bool operator==(const filedescriptor& other) const {
            return name == other.name && extension == other.extension && folder == other.folder &&
                   is_folder == other.is_folder;
        }
    };
    /// A folder listing, in listing order.
    using filelist = qrx_array<filedescriptor, unsigned>;

    /// An empty path.
    qrx_path() = default;
    /// The path as given; null gives an empty path.
    ///@{
    qrx_path(const std::string& path) : _path(path) {}       // NOLINT: paths are texts
    qrx_path(const char* path) : _path(path ? path : "") {}  // NOLINT
    ///@}
    /// Only addresses beginning with "file:///" are taken, their "%" escapes
    /// decoded (the path keeps the third "/"); any other text, or one with an
    /// encoded zero byte, leaves the path empty.
    qrx_path(const type& kind, const char* address);

    /// The path.
    const std::string& get() const { return _path; }
    /// The path, valid while the object is unchanged.
    const char* c_str() const { return _path.c_str(); }
    /// Replaces the path.
    void set(const std::string& path) { _path = path; }

    /// Opens the file; the caller closes it. On failure answers null and
    /// writes a line to standard error. Reading opens regular files only
    /// (links followed): a FIFO or a device is refused at once (errno
    /// EINVAL), never waited on or read without end; a folder gives EISDIR.
    FILE* open(const mode& how) const;
    /// Opens a regular file for reading as open(read) does, writing no
    /// message; the caller closes it.
    static FILE* open_regular(const std::string& path);
    /// Deletes the file (a link itself, not its target).
    bool remove() const;
    /// Removes the folder, which must be empty.
    bool remove_folder() const;
    /// Creates the folder, owner-only.
    bool folder() const;
    /// Whether anything exists at the path.
    bool exist() const;
    /// Renames or moves the file to `to`, replacing a file there; this object
    /// keeps the old path.
    bool rename(const std::string& to) const;
    /// Copies the file with its data, permission bits, timestamps and extended
    /// attributes; the target appears only when complete (see
    /// Korvel::CopyFileWithMetadata()).
    bool copy(const std::string& to) const;

    /// The part after the last separator, without its extension.
    std::string get_name() const;
    /// From the last "." of the last component to the end, or empty.
    std::string get_extension() const;
    /// Replaces the extension of the last component (appends when it has none).
    void set_extension(const std::string& ext);
    /// get_extension() equals `ext` without regard to ASCII letter case.
    bool use_extension(const std::string& ext) const;
    /// Up to and including the last separator; empty without one.
    std::string get_path() const;

    /// Whether `path` is a folder (links followed).
    static bool is_folder(const std::string& path);
    /// Lists a folder ("." and ".." left out), sub-folders' entries right after
    /// their own entry when `recursive` (below 2048 levels). Links are listed,
    /// never followed. A folder that cannot be opened lists nothing.
    static filelist parse(const std::string& folder, bool recursive);

private:
    std::string _path;
};

/// Temporary file names.
class qrx_tmpfile {
public:
    /// `folder` followed directly by "_QRX_", the processor clock count and a
    /// pseudo-random number in lower-case hexadecimal, and ".tmp". Nothing is
    /// created: the name is only unlikely to be taken. Any thread.
    static std::string tmpname(const std::string& folder);
};

}  // namespace QRX

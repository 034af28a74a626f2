// The allocation register of the image foundation library: live blocks by
// address with the source position that allocated them, their total size, and a
// text report for leak hunting. Every operation is serialised by a recursive
// mutex, so one register may be shared by all threads. The register stores file
// names as given (not copied): pass string literals such as __FILE__.
#pragma once

#include <cstddef>
#include <map>

#include "foundation/qrx_mutex.h"

namespace QRX {

/// One registered block.
struct qrx_memory_data {
    const char* file;  ///< The source file that allocated it, as given (not copied).
    int line;          ///< The source line that allocated it.
    unsigned size;     ///< Its size in bytes.
};

/// The allocation register: live blocks by address with the source position
/// that allocated them, their total size, and a text report for leak hunting.
/// Every operation is serialised by a recursive mutex, so one register may be
/// shared by all threads. File names are stored as given (not copied): pass
/// string literals such as `__FILE__`.
class qrx_memory_log {
public:
    qrx_memory_log() = default;
    virtual ~qrx_memory_log() = default;
    qrx_memory_log(const qrx_memory_log&) = delete;
    qrx_memory_log& operator=(const qrx_memory_log&) = delete;

    /// Registers a block; an address already registered takes the new position and
    /// size, and the total keeps counting each registered block once.
    void add(void* address, unsigned size, const char* file, int line);
    /// Unregisters a block; an unknown address changes nothing.
    void remove(void* address);
    /// The sum of the registered sizes (32-bit, wraps like the sizes it adds).
    [[nodiscard]] unsigned get_total_size() const;
    /// Whether the total size is 0.
    [[nodiscard]] bool is_empty() const;
    /// Writes the report to `path` ("Total memory allocated : n", then one
    /// line per block), replacing any file there only once it is complete
    /// (through AtomicFile); a null path or a file that cannot be created
    /// gives no report.
    void dump(const char* path) const;

private:
    unsigned _total = 0;
    std::map<void*, qrx_memory_data> _blocks;
    mutable mutex _mutex;
};

}  // namespace QRX

/// Allocation with the source position of the caller, as in
/// `new (__FILE__, __LINE__, log) T`. The block comes from the ordinary allocator
/// (free it with delete or delete[]) and is not registered: registering is the
/// caller's choice through qrx_memory_log::add. Failure raises std::bad_alloc.
///@{
void* operator new(std::size_t size, const char* file, int line, QRX::qrx_memory_log* log);
void* operator new[](std::size_t size, const char* file, int line, QRX::qrx_memory_log* log);
///@}
/// Called only when a constructor raises during such a new.
///@{
void operator delete(void* block, const char* file, int line, QRX::qrx_memory_log* log) noexcept;
void operator delete[](void* block, const char* file, int line, QRX::qrx_memory_log* log) noexcept;
///@}

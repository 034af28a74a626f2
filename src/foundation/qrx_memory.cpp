#include "foundation/qrx_memory.h"

#include <cstdio>
#include <new>

#include "foundation/AtomicFile.h"

namespace QRX {

namespace {

// Holds the register's lock for one scope.
class locker {
public:
    explicit locker(mutex& m) : _m(m) { _m.lock(); }
    ~locker() { _m.unlock(); }
    locker(const locker&) = delete;
    locker& operator=(const locker&) = delete;

private:
    mutex& _m;
};

const char kStars[] = "**************************************************\n";

}  // namespace

void qrx_memory_log::add(void* address, unsigned size, const char* file, int line) {
    locker hold(_mutex);
    auto [it, inserted] = _blocks.try_emplace(address, qrx_memory_data{file, line, size});
    if (!inserted) {
        // The block is replaced: its old size leaves the total.
        _total -= it->second.size;
        it->second = qrx_memory_data{file, line, size};
    }
    _total += size;
}

void qrx_memory_log::remove(void* address) {
    locker hold(_mutex);
    auto it = _blocks.find(address);
    if (it == _blocks.end()) return;
    _total -= it->second.size;
    _blocks.erase(it);
}

unsigned qrx_memory_log::get_total_size() const {
    locker hold(_mutex);
    return _total;
}

bool qrx_memory_log::is_empty() const {
    return get_total_size() == 0;
}

void qrx_memory_log::dump(const char* path) const {
    locker hold(_mutex);
    if (!path) return;
    Korvel::AtomicFile out(path);
    FILE* file = out.open() ? out.stream() : nullptr;
    if (!file) return;
    std::fprintf(file, "Total memory allocated : %u\n", _total);
    std::fputs(kStars, file);
    for (const auto& [address, data] : _blocks) {
        std::fprintf(file, "%u bytes allocated at line %d from file %s\n", data.size, data.line,
                     data.file ? data.file : "(null)");
        std::fputs(kStars, file);
    }
    // The report replaces an earlier one only when complete.
    (void)out.commit();
}

}  // namespace QRX

void* operator new(std::size_t size, const char*, int, QRX::qrx_memory_log*) {
    void* block = ::operator new(size, std::nothrow);
    if (!block) throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t size, const char*, int, QRX::qrx_memory_log*) {
    void* block = ::operator new[](size, std::nothrow);
    if (!block) throw std::bad_alloc();
    return block;
}

void operator delete(void* block, const char*, int, QRX::qrx_memory_log*) noexcept {
    ::operator delete(block);
}

void operator delete[](void* block, const char*, int, QRX::qrx_memory_log*) noexcept {
    ::operator delete[](block);
}

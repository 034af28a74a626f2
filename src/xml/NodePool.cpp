#include "xml/NodePool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/KvThrow.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

// Chunks start small for the many small documents (settings, translations)
// and double up to a size where one more malloc per chunk costs nothing.
constexpr size_t kFirstChunk = 4096;
constexpr size_t kLargestChunk = 512 * 1024;

// Once a document holds this much, it is a large one (a scene): its further
// chunks are mapped on huge-page boundaries and offered to the system's
// transparent huge pages, so that filling them costs one page fault per
// 2 MB instead of one per 4 KB. Where the system declines, they are plain
// pages.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kMappedChunk = 2 * kHugePage;
constexpr size_t kMappingThreshold = 4 * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_POOL_MAPS_CHUNKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_POOL_MAPS_CHUNKS 0
#endif
#endif
#if !defined(KORVEL_POOL_MAPS_CHUNKS) && defined(__linux__) && defined(MADV_HUGEPAGE)
#define KORVEL_POOL_MAPS_CHUNKS 1
#endif

// `size` bytes (a multiple of kHugePage) aligned on kHugePage, or null. Off
// under AddressSanitizer: its leak checker does not look into mappings, so
// heap strings held by nodes there would be reported lost.
void* MapChunk(size_t size) {
#if KORVEL_POOL_MAPS_CHUNKS
    void* raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~static_cast<uintptr_t>(kHugePage - 1);
    const uintptr_t end = start + size + kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
#else
    (void)size;
    return nullptr;
#endif
}

void UnmapChunk(void* chunk, size_t size) {
#if KORVEL_POOL_MAPS_CHUNKS
    munmap(chunk, size);
#else
    (void)chunk;
    (void)size;
#endif
}

}  // namespace

NodePool::NodePool() : mChunkSize(kFirstChunk), mNames(0, 10, this) {
    mNames.Grow(64);
}

NodePool::~NodePool() {
    for (Chunk* chunk = mChunks; chunk != nullptr;) {
        Chunk* next = chunk->next;
        if (chunk->mapped != 0) {
            UnmapChunk(chunk, chunk->mapped);
        } else {
            free(chunk);
        }
        chunk = next;
    }
}

void* NodePool::AllocateSlow(size_t size) {
    const size_t header = (sizeof(Chunk) + kAlignment - 1) & ~(kAlignment - 1);
    if (size > kLargestChunk / 4) {
        // A large block gets a chunk of its own, kept behind the current one
        // so that the space left in the current chunk is not lost.
        if (size > SIZE_MAX - header) KvThrow::SignalNULL(nullptr);
        auto* chunk = static_cast<Chunk*>(malloc(header + size));
        if (chunk == nullptr) KvThrow::SignalNULL(nullptr);
        chunk->mapped = 0;
        mHeld += header + size;
        if (mChunks != nullptr) {
            chunk->next = mChunks->next;
            mChunks->next = chunk;
        } else {
            chunk->next = nullptr;
            mChunks = chunk;
        }
        return reinterpret_cast<char*>(chunk) + header;
    }
    size_t capacity = size > mChunkSize ? size : mChunkSize;
    Chunk* chunk = nullptr;
    if (mHeld >= kMappingThreshold) {
        // `size` is at most a quarter of kLargestChunk here: it fits.
        chunk = static_cast<Chunk*>(MapChunk(kMappedChunk));
        if (chunk != nullptr) {
            chunk->mapped = kMappedChunk;
            capacity = kMappedChunk - header;
        }
    }
    if (chunk == nullptr) {
        chunk = static_cast<Chunk*>(malloc(header + capacity));
        if (chunk == nullptr) KvThrow::SignalNULL(nullptr);
        chunk->mapped = 0;
    }
    mHeld += header + capacity;
    chunk->next = mChunks;
    mChunks = chunk;
    mNext = reinterpret_cast<char*>(chunk) + header;
    mEnd = mNext + capacity;
    if (mChunkSize < kLargestChunk) mChunkSize *= 2;
    void* block = mNext;
    mNext += size;
    return block;
}

char* NodePool::CopyText(const char* text) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(Allocate(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

namespace NodeMemory {

void RefuseSize() {
    KvThrow::SignalNULL(nullptr);
}

}  // namespace NodeMemory

}  // namespace KorvelXML

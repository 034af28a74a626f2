#include "xml/NodePool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/KvThrow.h"

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

// Chunks start small for the many small documents (settings, translations)
// and double up to a size where one more malloc per chunk costs nothing.
constexpr size_t kFirstChunk = 4096;
constexpr size_t kLargestChunk = 512 * 1024;

}  // namespace

NodePool::NodePool() : mChunkSize(kFirstChunk), mNames(0, 10, this) {
    mNames.Grow(64);
}

NodePool::~NodePool() {
    for (Chunk* chunk = mChunks; chunk != nullptr;) {
        Chunk* next = chunk->next;
        free(chunk);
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
        if (mChunks != nullptr) {
            chunk->next = mChunks->next;
            mChunks->next = chunk;
        } else {
            chunk->next = nullptr;
            mChunks = chunk;
        }
        return reinterpret_cast<char*>(chunk) + header;
    }
    const size_t capacity = size > mChunkSize ? size : mChunkSize;
    auto* chunk = static_cast<Chunk*>(malloc(header + capacity));
    if (chunk == nullptr) KvThrow::SignalNULL(nullptr);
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

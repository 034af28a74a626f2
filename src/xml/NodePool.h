// Memory of one XML document (internal): its nodes, attributes, the strings
// they are made with and its interned names are carved from large chunks and
// never freed one by one (a destroyed node's block serves the next node of
// its size; strings set later live on the heap). The pool is counted: the
// document holds one reference and every node allocated from it holds one,
// so a node removed from its document, or moved into another one, stays
// valid after its first document is gone. Such a node keeps allocating its
// new children from its first pool: documents that exchanged nodes must be
// used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "xml/XCXMLKey.h"

/// \cond INTERNAL
// The document memory is internal to the library: not in the reference.
namespace KorvelXML {

class NodePool {
public:
    /// A pool holding one reference, the caller's.
    NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    void Retain() { ++mReferences; }
    /// Frees the pool and all its memory with the last reference.
    void Release() {
        if (--mReferences == 0) delete this;
    }
    /// Drops `count` references at once (see NodeMemory::Discard).
    void ReleaseMany(long count) {
        mReferences -= count;
        if (mReferences == 0) delete this;
    }

    /// A block of `size` bytes aligned for any node; raises a null-pointer
    /// failure when memory runs out.
    void* Allocate(size_t size) {
        size = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (size <= static_cast<size_t>(mEnd - mNext)) {
            void* block = mNext;
            mNext += size;
            return block;
        }
        return AllocateSlow(size);
    }
    /// A node block of `size` bytes (a multiple of kAlignment): one given back
    /// with Recycle when there is one of that size, else a new one.
    void* AllocateNode(size_t size) {
        if (size <= kRecycledLimit) {
            FreeBlock*& head = mRecycled[size / kAlignment];
            if (head != nullptr) {
                FreeBlock* block = head;
                head = block->next;
                return block;
            }
        }
        return Allocate(size);
    }
    /// Keeps the block of a destroyed node for the next node of its size, so
    /// that a long-lived document edited over and over does not keep growing.
    void Recycle(void* block, size_t size) {
        if (size > kRecycledLimit) return;
        auto* free = static_cast<FreeBlock*>(block);
        free->next = mRecycled[size / kAlignment];
        mRecycled[size / kAlignment] = free;
    }

    /// A copy of `text` in the pool; a null text raises a null-pointer failure.
    char* CopyText(const char* text);

    /// The document's interned names; their strings live in this pool.
    CHashKey& Names() { return mNames; }

    static constexpr size_t kAlignment = 8;
    static constexpr size_t kRecycledLimit = 512;

private:
    ~NodePool();
    void* AllocateSlow(size_t size);

    struct Chunk {
        Chunk* next;
        // The size of the mapping the chunk is, or 0 for a malloc block.
        size_t mapped;
    };
    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* mRecycled[kRecycledLimit / kAlignment + 1] = {};
    Chunk* mChunks = nullptr;
    char* mNext = nullptr;
    char* mEnd = nullptr;
    size_t mChunkSize;
    /// Bytes of all chunks so far.
    size_t mHeld = 0;
    long mReferences = 1;
    CHashKey mNames;
};

/// Memory of one node object: a block from `pool` (taking a reference on it)
/// or from the heap when `pool` is null, preceded by its origin and size.
/// Inline: a document makes and frees one block per node.
namespace NodeMemory {

struct Header {
    NodePool* pool;
    size_t size;
};
static_assert(sizeof(Header) % NodePool::kAlignment == 0, "node blocks stay aligned");

/// Raises a null-pointer failure when `size` cannot be served.
[[noreturn]] void RefuseSize();

inline void* Allocate(size_t size, NodePool* pool) {
    if (size > SIZE_MAX - sizeof(Header) - NodePool::kAlignment) RefuseSize();
    const size_t total =
        (sizeof(Header) + size + NodePool::kAlignment - 1) & ~(NodePool::kAlignment - 1);
    void* block;
    if (pool != nullptr) {
        block = pool->AllocateNode(total);
        pool->Retain();
    } else {
        block = ::operator new(total);
    }
    auto* header = static_cast<Header*>(block);
    header->pool = pool;
    header->size = total;
    return static_cast<char*>(block) + sizeof(Header);
}

inline void Free(void* object) {
    if (object == nullptr) return;
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(object) - sizeof(Header));
    NodePool* pool = header->pool;
    if (pool != nullptr) {
        pool->Recycle(header, header->size);
        pool->Release();
    } else {
        ::operator delete(header);
    }
}

/// As Free, for a node whose whole document goes: a block of `dying` is
/// neither recycled nor released here; it is counted in `*released`, which
/// the caller releases in one step.
inline void Discard(void* object, NodePool* dying, long* released) {
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(object) - sizeof(Header));
    if (dying != nullptr && header->pool == dying) {
        ++*released;
        return;
    }
    Free(object);
}

}  // namespace NodeMemory

}  // namespace KorvelXML
/// \endcond

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"
#include "xml/NodePool.h"
#include "xml/XCXMLKey.h"

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

// Growth by doubling stays allowed while the slots stay proportional to the
// names held; beyond that, names whose probe run is full (only crafted
// colliding names get there) are kept in the overflow map instead.
constexpr int kFreeGrowthCapacity = 64;
constexpr int kSlotsPerName = 16;
constexpr int kMaxCapacity = 1 << 28;

}  // namespace

char* CHashKey::CopyName(const char* name) {
    if (mStrings != nullptr) return mStrings->CopyText(name);
    size_t length = strlen(name);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) KvThrow::SignalNULL(nullptr);
    memcpy(copy, name, length + 1);
    return copy;
}

CHashKey::CHashKey(int capacity, int probeLimit, NodePool* strings)
    : mProbeLimit(probeLimit), mStrings(strings) {
    if (capacity > 0) {
        mSlots = new XCXMLKey[capacity];
        mCapacity = capacity;
    }
}

CHashKey::~CHashKey() {
    // With a pool, the pool frees the names.
    if (mStrings == nullptr) {
        for (int i = 0; i < mCapacity; ++i)
            free(const_cast<char*>(mSlots[i].mName));
        if (mOverflow) {
            for (auto& entry : *mOverflow)
                free(const_cast<char*>(entry.second.mName));
        }
    }
    delete[] mSlots;
}

uint32_t CHashKey::Hash(const char* name) {
    uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        uint32_t b = *p;
        hash = ((hash << 5) | (hash >> 27)) ^ hash ^ b ^ (b << 4);
    }
    return hash;
}

bool CHashKey::GrowthAllowed(int capacity) const {
    if (capacity <= 0 || capacity > kMaxCapacity) return false;
    return capacity <= kFreeGrowthCapacity ||
           static_cast<long long>(capacity) <= static_cast<long long>(kSlotsPerName) * (mCount + 1);
}

const XCXMLKey* CHashKey::FindOverflow(const char* name) const {
    if (!mOverflow) return nullptr;
    auto it = mOverflow->find(std::string_view(name));
    return it == mOverflow->end() ? nullptr : &it->second;
}

const XCXMLKey& CHashKey::AddOverflow(char* name) {
    if (!mOverflow) mOverflow = std::make_unique<std::unordered_map<std::string_view, XCXMLKey>>();
    auto result = mOverflow->emplace(std::string_view(name), XCXMLKey(name));
    return result.first->second;
}

const XCXMLKey& CHashKey::GetKey(const char* name) {
    if (name == nullptr) KvThrow::Signal("exception");
    if (mCapacity == 0) Grow(kFreeGrowthCapacity);
    const uint32_t hash = Hash(name);
    for (;;) {
        const uint32_t capacity = static_cast<uint32_t>(mCapacity);
        for (int i = 1; i <= mProbeLimit; ++i) {
            XCXMLKey& slot = mSlots[(hash + static_cast<uint32_t>(i)) % capacity];
            if (slot.mName == nullptr) {
                if (const XCXMLKey* kept = FindOverflow(name)) return *kept;
                slot.mName = CopyName(name);
                ++mCount;
                return slot;
            }
            if (strcmp(slot.mName, name) == 0) return slot;
        }
        if (const XCXMLKey* kept = FindOverflow(name)) return *kept;
        if (!GrowthAllowed(mCapacity * 2)) {
            char* copy = CopyName(name);
            const XCXMLKey& key = AddOverflow(copy);
            ++mCount;
            return key;
        }
        Grow(mCapacity * 2);
    }
}

const XCXMLKey* CHashKey::FindKey(const char* name) const {
    if (name == nullptr || mCapacity == 0) return nullptr;
    if (const XCXMLKey* kept = FindOverflow(name)) return kept;
    const uint32_t hash = Hash(name);
    const uint32_t capacity = static_cast<uint32_t>(mCapacity);
    for (int i = 1; i <= mProbeLimit; ++i) {
        const XCXMLKey& slot = mSlots[(hash + static_cast<uint32_t>(i)) % capacity];
        if (slot.mName == nullptr || strcmp(slot.mName, name) == 0) return &slot;
    }
    return nullptr;
}

void CHashKey::Grow(int capacity) {
    for (;;) {
        XCXMLKey* slots = new XCXMLKey[capacity];
        ++mProbeLimit;
        bool placedAll = true;
        std::vector<char*> overflowing;
        const uint32_t newCapacity = static_cast<uint32_t>(capacity);
        for (int s = 0; s < mCapacity && placedAll; ++s) {
            const char* name = mSlots[s].mName;
            if (name == nullptr) continue;
            const uint32_t hash = Hash(name);
            bool placed = false;
            for (int i = 1; i <= mProbeLimit; ++i) {
                XCXMLKey& slot = slots[(hash + static_cast<uint32_t>(i)) % newCapacity];
                if (slot.mName == nullptr) {
                    slot.mName = name;
                    placed = true;
                    break;
                }
                if (strcmp(slot.mName, name) == 0) {
                    delete[] slots;
                    KvThrow::IfFalse(false, "CHashKey::Grow - Duplicate key ???");
                }
            }
            if (placed) continue;
            if (GrowthAllowed(capacity * 2)) {
                placedAll = false;
            } else {
                overflowing.push_back(const_cast<char*>(name));
            }
        }
        if (placedAll) {
            delete[] mSlots;
            mSlots = slots;
            mCapacity = capacity;
            for (char* name : overflowing)
                AddOverflow(name);
            return;
        }
        // The old slots are untouched; try again with twice the size.
        delete[] slots;
        Korvel::XCReporter::Warning("CHashKey::Grow - Double grow needed");
        capacity *= 2;
    }
}

}  // namespace KorvelXML

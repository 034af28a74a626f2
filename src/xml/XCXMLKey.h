// Interned names of an XML document. XCXMLKey is one pointer to a name owned
// by the document's name table (CHashKey), so two keys of the same document
// are equal exactly when their pointers are. The table owns every name until
// it is destroyed; growing it moves slots, never strings. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace KorvelXML {

class NodePool;

/// An interned name of a document: compares by pointer, so two keys of one
/// document are equal exactly when their names are. Get one from
/// XCXMLTree::GetKey() or XIXMLElement::GetKey(). The name belongs to the
/// document's table and lives as long as the document.
class XCXMLKey {
public:
    /// A null key (names nothing).
    XCXMLKey() = default;

    /// The interned name, or null for a default key.
    const char* c_str() const { return mName; }
    /// Whether the key names nothing.
    bool IsNull() const { return mName == nullptr; }

    ///@{
    /// Compares the interned pointers: meaningful between keys of one document.
    bool operator==(const XCXMLKey& other) const { return mName == other.mName; }
    bool operator!=(const XCXMLKey& other) const { return mName != other.mName; }
    ///@}

private:
    friend class CHashKey;
    explicit XCXMLKey(const char* name) : mName(name) {}

    const char* mName = nullptr;
};

/// Open-addressing table of interned names: slot (hash + i) mod capacity is
/// probed for i = 1 .. probe limit; the table doubles when a probe run is full.
class CHashKey {
public:
    /// Starts with `capacity` slots (0 is allowed: the first lookup grows to 64).
    /// With a pool, the names are copied into it and live as long as it does.
    CHashKey(int capacity, int probeLimit, NodePool* strings = nullptr);
    /// Frees the slots and the names the table owns.
    ~CHashKey();
    CHashKey(const CHashKey&) = delete;
    CHashKey& operator=(const CHashKey&) = delete;

    /// The slot holding `name`, interning a copy when it is new. The reference
    /// stays valid only until the next insertion: copy it into a key at once.
    /// A null name raises "exception".
    const XCXMLKey& GetKey(const char* name);

    /// The slot holding `name`, else the first empty slot of its probe path,
    /// else null. Never inserts or grows.
    const XCXMLKey* FindKey(const char* name) const;

    /// Re-inserts every name into `capacity` slots with the probe limit raised
    /// by one; doubles again (with a warning) when some name finds no slot.
    void Grow(int capacity);

    /// The hash of `name` that starts its probe path.
    static uint32_t Hash(const char* name);

    /// The number of slots.
    int Capacity() const { return mCapacity; }
    /// The longest probe path tried before the table grows.
    int ProbeLimit() const { return mProbeLimit; }
    /// The number of names held.
    int Count() const { return mCount; }
    /// Names kept outside the slots because growing further would not be
    /// proportional to the number of names (crafted colliding names).
    int OverflowCount() const { return mOverflow ? static_cast<int>(mOverflow->size()) : 0; }

private:
    bool GrowthAllowed(int capacity) const;
    const XCXMLKey* FindOverflow(const char* name) const;
    const XCXMLKey& AddOverflow(char* name);

    char* CopyName(const char* name);

    XCXMLKey* mSlots = nullptr;
    int mCapacity = 0;
    int mProbeLimit = 0;
    int mCount = 0;
    NodePool* mStrings;
    /// Created on first use only; keys point at strings the table owns.
    std::unique_ptr<std::unordered_map<std::string_view, XCXMLKey>> mOverflow;
};

}  // namespace KorvelXML

// A chained hash table with a fixed number of buckets. Cells are appended to
// one growable array and chained per bucket by index; a removed cell stays in
// the array, marked, until clear_cells(). The table owns its keys and values
// (values are copied in; a pointer value is not deleted). Not locked.
#pragma once

#include <cstdint>

#include "foundation/qrx_array.h"

namespace QRX {

/// A chained hash table with a fixed number of buckets. Cells are appended to
/// one growable array and chained per bucket by index; a removed cell stays in
/// the array, marked, until clear_cells(). The table owns its keys and values
/// (values are copied in; a pointer value is not deleted). Not copyable; not
/// locked.
template <class K, class V>
class qrx_hashtable {
public:
    /// Hashes a key; the result is taken as unsigned.
    using hash_function = int32_t (*)(const K& key);
    /// Whether two keys are equal.
    using equal_function = bool (*)(const K& a, const K& b);

    /// Empty bucket, end of chain, not found.
    static constexpr uint32_t npos = 0xFFFFFFFFu;
    /// The `next` of a cell taken out of its chain.
    static constexpr uint32_t removed = 0xFFFFFFFEu;

    /// One entry: key, value and the index of the next cell of its chain.
    struct cell {
        K key{};               ///< the key
        V value{};             ///< the value
        uint32_t next = npos;  ///< next cell of the chain, npos, or removed

        /// Same key, value and link.
        bool operator==(const cell& other) const = default;
    };

    /// An empty table using `hash` and `equal`; `bucket_count` below 1 is
    /// taken as 1.
    qrx_hashtable(uint32_t bucket_count, hash_function hash, equal_function equal)
        : _bucket_count(bucket_count ? bucket_count : 1), _hash(hash), _equal(equal) {
        _buckets = new uint32_t[_bucket_count];
        reset_buckets();
        _cells.reserve(kInitialCells);
    }
    /// Frees the buckets and cells; pointer values are not deleted.
    virtual ~qrx_hashtable() { delete[] _buckets; }

    qrx_hashtable(const qrx_hashtable&) = delete;
    qrx_hashtable& operator=(const qrx_hashtable&) = delete;

    /// The number of buckets.
    [[nodiscard]] uint32_t bucket_count() const { return _bucket_count; }
    /// Live cells.
    [[nodiscard]] uint32_t count() const { return _count; }
    /// Cells in the array, removed ones included.
    [[nodiscard]] uint32_t cell_count() const { return _cells.size(); }

    /// The bucket of a key: its hash taken as unsigned, modulo the bucket count.
    [[nodiscard]] uint32_t bucket_of(const K& key) const {
        return static_cast<uint32_t>(_hash(key)) % _bucket_count;
    }
    /// The first cell of a bucket, or npos (also for a bucket out of range).
    [[nodiscard]] uint32_t bucket_head(uint32_t bucket) const {
        return bucket < _bucket_count ? _buckets[bucket] : npos;
    }

    /// The index of the live cell holding `key`, or npos.
    [[nodiscard]] uint32_t find_cell(const K& key) const {
        for (uint32_t i = _buckets[bucket_of(key)]; i != npos && i < _cells.size();
             i = _cells[i].next)
            if (_equal(_cells[i].key, key)) return i;
        return npos;
    }

    /// Appends a cell for `key` and `value` and makes it the head of its
    /// bucket, without looking for an existing cell of the key. Answers its
    /// index, or npos when the array cannot grow.
    uint32_t link_cell(const K& key, const V& value) {
        const uint32_t bucket = bucket_of(key);
        cell added;
        added.key = key;
        added.value = value;
        added.next = _buckets[bucket];
        const uint32_t index = _cells.size();
        if (index >= removed || !_cells.push_back(added)) return npos;
        _buckets[bucket] = index;
        ++_count;
        return index;
    }

    /// Takes the cell of `key` out of its chain and marks it removed; false
    /// when the key is not in the table.
    bool unlink_cell(const K& key) {
        uint32_t* link = &_buckets[bucket_of(key)];
        while (*link != npos && *link < _cells.size()) {
            cell& c = _cells[*link];
            if (_equal(c.key, key)) {
                *link = c.next;
                c.next = removed;
                --_count;
                return true;
            }
            link = &c.next;
        }
        return false;
    }

    /// Whether `index` is a cell of the array that was not removed.
    [[nodiscard]] bool is_live(uint32_t index) const {
        return index < _cells.size() && _cells[index].next != removed;
    }
    /// The cell at `index`, unchecked.
    cell& cell_at(uint32_t index) { return _cells[index]; }
    /// The cell at `index`, unchecked.
    const cell& cell_at(uint32_t index) const { return _cells[index]; }

    /// Drops every cell and empties every bucket.
    void clear_cells() {
        _cells.clear();
        _cells.reserve(kInitialCells);
        reset_buckets();
        _count = 0;
    }

private:
    static constexpr uint32_t kInitialCells = 1024;

    void reset_buckets() {
        for (uint32_t b = 0; b < _bucket_count; ++b)
            _buckets[b] = npos;
    }

    uint32_t _bucket_count;
    uint32_t* _buckets = nullptr;
    qrx_array<cell, uint32_t> _cells;
    uint32_t _count = 0;
    hash_function _hash;
    equal_function _equal;
};

}  // namespace QRX

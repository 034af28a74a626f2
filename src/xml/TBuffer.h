// A growing array reused between parses: starts with 256 elements and
// doubles when full, keeping its contents. Not thread-safe.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/KvThrow.h"

/// \cond INTERNAL
// The parser's buffers are internal to the library: not in the reference.
namespace KorvelXML {

template <class T>
class TBuffer {
public:
    TBuffer() {
        mData = static_cast<T*>(malloc(kInitialCapacity * sizeof(T)));
        if (mData == nullptr) Korvel::KvThrow::SignalNULL(nullptr);
        mCapacity = kInitialCapacity;
    }
    ~TBuffer() { free(mData); }
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    void Clear() { mLength = 0; }
    void Add(T value) {
        if (mLength == mCapacity) Grow(mLength + 1);
        mData[mLength++] = value;
    }
    void Append(const T* values, int count) {
        if (count <= 0) return;
        if (count > mCapacity - mLength) Grow(mLength + count);
        const size_t bytes = static_cast<size_t>(count) * sizeof(T);
        char* out = reinterpret_cast<char*>(mData + mLength);
        const char* in = reinterpret_cast<const char*>(values);
        // Short runs: two words (overlapping when the length is not a
        // word's) beat a call to memcpy.
        if (bytes >= 8 && bytes <= 16) {
            CopyWord<8>(out, in);
            CopyWord<8>(out + bytes - 8, in + bytes - 8);
        } else if (bytes >= 4 && bytes < 8) {
            CopyWord<4>(out, in);
            CopyWord<4>(out + bytes - 4, in + bytes - 4);
        } else {
            memcpy(out, in, bytes);
        }
        mLength += count;
    }
    /// Room for `count` more elements past the contents; Commit() then counts
    /// the ones written there.
    T* Reserve(int count) {
        if (count > mCapacity - mLength) Grow(mLength + count);
        return mData + mLength;
    }
    void Commit(int count) { mLength += count; }
    void Truncate(int length) {
        if (length >= 0 && length < mLength) mLength = length;
    }
    /// Stores a zero after the contents (not counted) and returns the data.
    T* Terminate() {
        if (mLength == mCapacity) Grow(mLength + 1);
        mData[mLength] = T();
        return mData;
    }

    T* Data() { return mData; }
    const T* Data() const { return mData; }
    int Length() const { return mLength; }
    int Capacity() const { return mCapacity; }

    /// Compares only as many elements as the buffer holds with `text`: a prefix
    /// test ("DOC" equals "DOCTYPE"). Never reads past the end of `text`.
    bool operator==(const T* text) const {
        for (int i = 0; i < mLength; ++i) {
            if (mData[i] != text[i]) return false;
            if (text[i] == T()) return true;
        }
        return true;
    }

private:
    template <size_t kSize>
    static void CopyWord(char* to, const char* from) {
        char word[kSize];
        memcpy(word, from, kSize);
        memcpy(to, word, kSize);
    }

    static constexpr int kInitialCapacity = 256;

    void Grow(int needed) {
        int capacity = mCapacity;
        while (capacity < needed) {
            if (capacity > INT_MAX / 2 / static_cast<int>(sizeof(T)))
                Korvel::KvThrow::Signal("XML text too long");
            capacity *= 2;
        }
        T* data = static_cast<T*>(realloc(mData, static_cast<size_t>(capacity) * sizeof(T)));
        if (data == nullptr) Korvel::KvThrow::SignalNULL(nullptr);
        mData = data;
        mCapacity = capacity;
    }

    T* mData = nullptr;
    int mLength = 0;
    int mCapacity = 0;
};

}  // namespace KorvelXML
/// \endcond

// In-memory byte source and sink of the XML library: read a document from a
// buffer or a string, write one into a string. The tree reader's
// ReadTree(data, size) and ReadTreeFromString(text), and XCXMLTree's
// WriteToString(), use them for the common cases.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/XIXMLStream.h"

namespace KorvelXML {

/// Delivers bytes held in memory, in full blocks as a file would. Every byte
/// counts, NUL bytes included. Not thread-safe.
class CXMLMemoryReadStream : public XIXMLReadStream {
public:
    /// Reads `size` bytes at `data`, which are not copied and must outlive the
    /// stream. A null `data` with a non-zero size raises a null-pointer failure.
    CXMLMemoryReadStream(const void* data, size_t size);
    /// Reads the bytes of `text`, which are not copied and must outlive the
    /// stream.
    explicit CXMLMemoryReadStream(std::string_view text);
    /// Reads a NUL-terminated string up to its NUL; not copied. A null text
    /// raises a null-pointer failure.
    explicit CXMLMemoryReadStream(const char* text);
    /// Reads a string the stream keeps (for a temporary string).
    explicit CXMLMemoryReadStream(std::string&& text);
    CXMLMemoryReadStream(const CXMLMemoryReadStream&) = delete;
    CXMLMemoryReadStream& operator=(const CXMLMemoryReadStream&) = delete;

    size_t Read(char* buffer, size_t size) override;
    /// The count of bytes not yet delivered.
    size_t Remaining() const { return mText.size() - mPosition; }

private:
    std::string mOwned;
    std::string_view mText;
    size_t mPosition = 0;
};

/// Appends everything written to a string; never refuses a byte. Not
/// thread-safe.
class CXMLStringWriteStream : public XIXMLWriteStream {
public:
    size_t Write(const void* data, size_t size) override;
    /// What was written so far.
    const std::string& Text() const { return mText; }
    /// Hands over what was written and empties the stream.
    std::string Take() { return std::move(mText); }

private:
    std::string mText;
};

}  // namespace KorvelXML

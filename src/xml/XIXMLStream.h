// Byte sources and sinks of the XML library. The library reads documents from
// an XIXMLReadStream and writes them to an XIXMLWriteStream; callers supply the
// implementations (CSimpleXMLReadStream reads a standard file handle).
#pragma once

#include <cstddef>

namespace KorvelXML {

/// A source of bytes the parser reads a document from.
class XIXMLReadStream {
public:
    /// Releases the source.
    virtual ~XIXMLReadStream() = default;
    /// Copies up to `size` bytes into `buffer` and returns how many were
    /// delivered; fewer than asked means the source is exhausted.
    virtual size_t Read(char* buffer, size_t size) = 0;
};

/// A sink of bytes the writer writes a document to.
class XIXMLWriteStream {
public:
    /// Accepts up to `size` bytes and returns how many were taken; the writer
    /// treats a short count as a failure.
    virtual size_t Write(const void* data, size_t size) = 0;
    /// Releases the sink.
    virtual ~XIXMLWriteStream() = default;
};

}  // namespace KorvelXML

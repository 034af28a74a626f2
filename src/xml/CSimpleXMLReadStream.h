// Byte source over an open standard file handle. Owns the handle: the
// destructor closes it.
#pragma once

#include <cstdio>

#include "xml/XIXMLStream.h"

namespace KorvelXML {

/// Reads a document from an open standard file handle, which it owns and
/// closes. Not thread-safe.
class CSimpleXMLReadStream : public XIXMLReadStream {
public:
    /// A null handle raises a null-pointer failure.
    explicit CSimpleXMLReadStream(FILE* file);
    /// Closes the file handle.
    ~CSimpleXMLReadStream() override;
    CSimpleXMLReadStream(const CSimpleXMLReadStream&) = delete;
    CSimpleXMLReadStream& operator=(const CSimpleXMLReadStream&) = delete;

    /// What fread delivers.
    size_t Read(char* buffer, size_t size) override;

private:
    FILE* mFile;
};

}  // namespace KorvelXML

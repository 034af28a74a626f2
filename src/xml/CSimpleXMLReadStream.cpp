#include "xml/CSimpleXMLReadStream.h"

#include "foundation/KvThrow.h"

namespace KorvelXML {

CSimpleXMLReadStream::CSimpleXMLReadStream(FILE* file) : mFile(file) {
    if (file == nullptr) Korvel::KvThrow::SignalNULL(nullptr);
}

CSimpleXMLReadStream::~CSimpleXMLReadStream() {
    fclose(mFile);
}

size_t CSimpleXMLReadStream::Read(char* buffer, size_t size) {
    return fread(buffer, 1, size, mFile);
}

}  // namespace KorvelXML

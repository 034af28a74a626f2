#include "xml/CXMLMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "foundation/KvThrow.h"

namespace KorvelXML {

namespace {

std::string_view ViewOf(const void* data, size_t size) {
    if (data == nullptr && size != 0) Korvel::KvThrow::SignalNULL(nullptr);
    if (size == 0) return {};
    return {static_cast<const char*>(data), size};
}

}  // namespace

CXMLMemoryReadStream::CXMLMemoryReadStream(const void* data, size_t size)
    : mText(ViewOf(data, size)) {}

CXMLMemoryReadStream::CXMLMemoryReadStream(std::string_view text) : mText(text) {}

CXMLMemoryReadStream::CXMLMemoryReadStream(const char* text)
    : mText(text != nullptr ? std::string_view(text) : ViewOf(nullptr, 1)) {}

CXMLMemoryReadStream::CXMLMemoryReadStream(std::string&& text)
    : mOwned(std::move(text)), mText(mOwned) {}

size_t CXMLMemoryReadStream::Read(char* buffer, size_t size) {
    const size_t count = std::min(size, mText.size() - mPosition);
    if (count != 0) std::memcpy(buffer, mText.data() + mPosition, count);
    mPosition += count;
    return count;
}

size_t CXMLStringWriteStream::Write(const void* data, size_t size) {
    if (size != 0) mText.append(static_cast<const char*>(data), size);
    return size;
}

}  // namespace KorvelXML

#include "xml/XCXMLWriter.h"

#include <cstring>

#include "foundation/KvThrow.h"

namespace KorvelXML {

using Korvel::KvThrow;

XCXMLWriter::XCXMLWriter(XIXMLWriteStream* stream, bool skipNextIndent)
    : mStream(stream), mSkipNextIndent(skipNextIndent) {
    KvThrow::IfNULL(stream, "XCXMLWriter::XCXMLWriter - stream");
}

void XCXMLWriter::Write(const void* data, size_t size) {
    if (size == 0) return;
    if (mStream->Write(data, size) < size) KvThrow::Signal("Can't write character");
}

void XCXMLWriter::Write(const char* text) {
    if (text != nullptr) Write(text, strlen(text));
}

void XCXMLWriter::WriteChar(char c) {
    Write(&c, 1);
}

void XCXMLWriter::Indent(int depth) {
    if (mSkipNextIndent) {
        mSkipNextIndent = false;
        return;
    }
    char tabs[65];
    tabs[0] = '\n';
    int pending = depth < 0 ? 0 : depth;
    int count = 1;
    do {
        while (pending > 0 && count < static_cast<int>(sizeof tabs)) {
            tabs[count++] = '\t';
            --pending;
        }
        Write(tabs, static_cast<size_t>(count));
        count = 0;
    } while (pending > 0);
}

namespace {

// The escape of a byte inside text or a quoted value, or null.
inline const char* Escape(char c, char quote) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return quote == '"' ? "&quot;" : nullptr;
        case '\'':
            return quote == '\'' ? "&apos;" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

void XCXMLWriter::WriteData(const char* text) {
    if (text == nullptr) return;
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        const char* escape = Escape(*p, 0);
        if (escape == nullptr) continue;
        Write(run, static_cast<size_t>(p - run));
        Write(escape);
        run = p + 1;
    }
    Write(run);
}

void XCXMLWriter::WriteQuoted(char quote, const char* text) {
    KvThrow::IfFalse(quote == '"' || quote == '\'', "XCXMLWriter::WriteQuoted - Invalid quote");
    WriteChar(quote);
    if (text != nullptr) {
        const char* run = text;
        for (const char* p = text; *p; ++p) {
            const char* escape = Escape(*p, quote);
            if (escape == nullptr) continue;
            Write(run, static_cast<size_t>(p - run));
            Write(escape);
            run = p + 1;
        }
        Write(run);
    }
    WriteChar(quote);
}

}  // namespace KorvelXML

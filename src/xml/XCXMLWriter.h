// Serialiser of the XML document model over an output stream: indentation by
// tabs, escapes of text and quoted values. The stream is not owned. A short
// write raises "Can't write character"; output already written stays written.
#pragma once

#include <cstddef>

#include "xml/XIXMLStream.h"

namespace KorvelXML {

class XCXMLWriter {
public:
    // With `skipNextIndent` set the first Indent writes nothing, so a
    // document does not start with a line break.
    explicit XCXMLWriter(XIXMLWriteStream* stream, bool skipNextIndent = true);
    XCXMLWriter(const XCXMLWriter&) = delete;
    XCXMLWriter& operator=(const XCXMLWriter&) = delete;

    XIXMLWriteStream* GetStream() const { return mStream; }

    void Write(const void* data, size_t size);
    // A null text writes nothing.
    void Write(const char* text);
    void WriteChar(char c);

    // A line feed and `depth` tabs, unless the skip-next-indent flag is set,
    // in which case the flag is cleared and nothing is written.
    void Indent(int depth);
    // Text with <, > and & escaped.
    void WriteData(const char* text);
    // `quote` (double or single) around `text`, escaped as WriteData plus
    // the quote itself.
    void WriteQuoted(char quote, const char* text);

    void SetSkipNextIndent(bool skip) { mSkipNextIndent = skip; }
    bool GetSkipNextIndent() const { return mSkipNextIndent; }

private:
    XIXMLWriteStream* mStream;
    bool mSkipNextIndent;
};

}  // namespace KorvelXML

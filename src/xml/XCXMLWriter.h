// Serialiser of the XML document model over an output stream: indentation by
// tabs, escapes of text and quoted values. The stream is not owned. A short
// write raises "Can't write character"; output already written stays written.
#pragma once

#include <cstddef>

#include "xml/XIXMLStream.h"

namespace KorvelXML {

/// Writes the nodes of a document to a stream it does not own; every write
/// raises "Can't write character" when the stream takes fewer bytes than
/// given. One writer per document being written, on one thread.
class XCXMLWriter {
public:
    /// With `skipNextIndent` set the first Indent writes nothing, so a
    /// document does not start with a line break.
    explicit XCXMLWriter(XIXMLWriteStream* stream, bool skipNextIndent = true);
    XCXMLWriter(const XCXMLWriter&) = delete;
    XCXMLWriter& operator=(const XCXMLWriter&) = delete;

    /// The stream written to.
    XIXMLWriteStream* GetStream() const { return mStream; }

    /// Writes `size` bytes as they are.
    void Write(const void* data, size_t size);
    /// A null text writes nothing.
    void Write(const char* text);
    /// Writes one byte.
    void WriteChar(char c);

    /// A line feed and `depth` tabs, unless the skip-next-indent flag is set,
    /// in which case the flag is cleared and nothing is written.
    void Indent(int depth);
    /// Text with <, > and & escaped.
    void WriteData(const char* text);
    /// `quote` (double or single) around `text`, escaped as WriteData plus
    /// the quote itself.
    void WriteQuoted(char quote, const char* text);

    ///@{
    /// The skip-next-indent flag: set after text, so that the closing tag
    /// follows the text on its line.
    void SetSkipNextIndent(bool skip) { mSkipNextIndent = skip; }
    bool GetSkipNextIndent() const { return mSkipNextIndent; }
    ///@}

private:
    XIXMLWriteStream* mStream;
    bool mSkipNextIndent;
};

}  // namespace KorvelXML

// Event parser of the XML library: reads a byte stream and reports what it
// finds through virtual callbacks, in document order. It accepts a prolog of
// processing instructions, comments and one document type, one root element,
// elements with attributes, text, comments and CDATA sections, the five
// predefined entities and numeric character references. Bytes pass through
// unchanged. Every error raises std::runtime_error and ends the parse.
// One parse at a time per parser; use a parser from one thread at a time.
#pragma once

#include <cstddef>
#include <cstring>

#include "xml/TBuffer.h"
#include "xml/XIXMLStream.h"

namespace KorvelXML {

/// Reads a stream in blocks of 1024 bytes and hands them out one at a time.
/// The parser uses it over the caller's stream; a callback never needs it.
class CXMLBufferedReader {
public:
    /// Bytes asked of the stream at a time.
    static constexpr int kBlockSize = 1024;
    /// Readable bytes past the end of a block (see Remaining()).
    static constexpr int kScanPadding = 16;

    /// A null stream raises "exception". The stream is not owned.
    explicit CXMLBufferedReader(XIXMLReadStream* stream);
    CXMLBufferedReader(const CXMLBufferedReader&) = delete;
    CXMLBufferedReader& operator=(const CXMLBufferedReader&) = delete;

    /// The next byte (0-255), or -1 at the end of the source.
    int ReadChar() {
        if (mPosition < mCount) return static_cast<unsigned char>(mBlock[mPosition++]);
        return ReadBlock();
    }
    /// The last byte delivered from the current block, or -1.
    int Current() const {
        return mPosition > 0 && mPosition <= mCount
                   ? static_cast<unsigned char>(mBlock[mPosition - 1])
                   : -1;
    }
    /// Steps back one byte within the current block.
    void UnRead() {
        if (mPosition > 0) --mPosition;
    }

    /// The bytes of the current block not yet delivered (for bulk scanning).
    /// kScanPadding bytes past them may be read (never used): scans load
    /// sixteen bytes at a time.
    const char* Remaining(int* count) const {
        *count = mCount - mPosition;
        return mBlock + mPosition;
    }
    /// As Remaining(int*) const, writable.
    char* Remaining(int* count) {
        *count = mCount - mPosition;
        return mBlock + mPosition;
    }
    /// Marks `count` bytes of Remaining() as delivered.
    void Skip(int count) { mPosition += count; }

private:
    int ReadBlock();

    int mPosition = 0;
    int mCount = 0;
    bool mEndOfSource = false;
    XIXMLReadStream* mStream;
    char mBlock[kBlockSize + kScanPadding] = {};
};

/// The content of one CDATA section, read from the parser's reader up to
/// "]]>". Delivers 0 bytes once the section is done.
class CXMLCDataStream : public XIXMLReadStream {
public:
    /// Starts with the first byte after "<![CDATA[".
    explicit CXMLCDataStream(CXMLBufferedReader* reader);
    size_t Read(char* buffer, size_t size) override;
    /// Reads and drops whatever is left of the section.
    void FinishReading();
    /// Whether the section ended with "]]>" (not with the end of input).
    bool IsClosed() const { return mClosed; }
    /// Whether the section is over (closed, or the input ended).
    bool IsDone() const { return mDone; }

private:
    CXMLBufferedReader* mReader;
    int mChar;
    int mPending = 0;
    bool mDone = false;
    bool mClosed = false;
};

/// The event parser: derive from it, implement the callbacks, and call
/// Parse() or FastParse(). Callbacks come in document order; every error
/// raises std::runtime_error with the parser's text and ends the parse. One
/// parse at a time per parser, on one thread.
class CXMLParser {
public:
    /// Deepest element nesting accepted; deeper documents are refused.
    static constexpr int kMaxDepth = 2048;

    /// A parser with no parse running.
    CXMLParser() = default;
    /// Destroys the parser.
    virtual ~CXMLParser() = default;
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    /// A comment's text. Like every callback's, strings are NUL-terminated
    /// and valid only during the call. The default does nothing.
    virtual void Comment(const char* text);
    /// A processing instruction. Returning false ends the parse at once, as
    /// a success; the default goes on.
    virtual bool ProcessingInstruction(const char* target, const char* data);
    /// A document type: `publicId` and `systemId` may be null; `local` is
    /// empty without "[...]". The default does nothing.
    virtual void DocType(const char* name, const char* publicId, const char* systemId,
                         const char* local);
    /// The start of an element. The token answered is handed back to
    /// CloseNode(); FastParse() skips an element whose token is null.
    virtual const void* OpenNode(const char* name) = 0;
    /// An attribute of the element opened last, its value with references
    /// decoded.
    virtual void Attribute(const char* name, const char* value) = 0;
    /// A run of text with references decoded; whitespace-only runs are not
    /// reported.
    virtual void Data(const char* text) = 0;
    /// Default: reads the whole section and passes it to Data.
    virtual void CData(XIXMLReadStream* section);
    /// The end of the element whose OpenNode() answered `token`.
    virtual void CloseNode(const void* token) = 0;
    /// May rewrite `name` (a buffer of `size` bytes) in place with the
    /// replacement text of an unknown entity and return true; the default
    /// answers false ("Unrecognized entity").
    virtual bool EvalEntity(char* name, int size);

    /// Parses one document. Text after the root element is ignored.
    void Parse(XIXMLReadStream* stream);
    /// As Parse, but elements whose token is null are skipped without
    /// callbacks, and only whitespace, comments and instructions may follow
    /// the root element.
    void FastParse(XIXMLReadStream* stream);

    /// Steps the reader back one byte and sets the current character to 0.
    void UnRead();

protected:
    /// The length of a string handed to a callback: known without a scan for
    /// the parser's own buffers, measured for any other string.
    size_t LengthOf(const char* text) const {
        if (text == nullptr) return 0;
        if (text == mLent[0].text) return mLent[0].length;
        if (text == mLent[1].text) return mLent[1].length;
        if (text == mToken.Data()) return static_cast<size_t>(mToken.Length());
        if (text == mText.Data()) return static_cast<size_t>(mText.Length());
        return strlen(text);
    }

private:
    void Run(XIXMLReadStream* stream, bool fast);
    int Next() { return mChar = mReader->ReadChar(); }
    void SkipWhite() {
        if (mChar == ' ' || mChar == '\n' || mChar == '\t' || mChar == '\r') SkipWhiteRun();
    }
    void SkipWhiteRun();
    /// Appends the bytes of the current block up to `stop1` or `stop2` to the
    /// text buffer, then reads the next character.
    void TakeRun(int stop1, int stop2);
    void ReadToken();
    /// As ReadToken, without keeping the name.
    void SkipToken();
    void ReadInfo();
    bool ReadPI();
    void ReadComment();
    void ReadCData();
    void ReadLiteral(TBuffer<char>* out);
    void ReadNode();
    void ReadStartTagEnd(bool report, bool* empty);
    void ReadAttribute(bool report);
    /// The common attribute, name="value" with no references but predefined
    /// and numeric ones, read straight from the block when it lies there
    /// whole; false, with nothing consumed, sends it the general way.
    bool ReadAttributeInBlock(bool report);
    void ReadData();
    /// A text run with no references but predefined and numeric ones, read
    /// straight from the block when it lies there whole, up to its '<'.
    bool ReadDataInBlock();
    /// Appends the character of the reference at `run` (just after '&') when
    /// it is predefined or numeric and lies whole in `available` bytes; the
    /// bytes it takes with its ';', or 0 for the general way.
    int TakeEntityInBlock(const char* run, int available);
    void ReadEntity();
    void FastReadNode();

    /// Strings handed to a callback straight from the reader's block, each
    /// ended by a NUL written over the byte after it for the time of the call.
    struct LentString {
        const char* text = nullptr;
        size_t length = 0;
    };
    class Lend;
    LentString mLent[2];

    TBuffer<char> mToken;
    TBuffer<char> mText;
    int mChar = -1;
    CXMLBufferedReader* mReader = nullptr;
    /// Private to one parse: nesting depth, mode, and the saved names.
    int mDepth = 0;
    bool mFast = false;
    TBuffer<char> mName;
    TBuffer<char> mPublic;
    TBuffer<char> mSystem;
};

}  // namespace KorvelXML

#include "xml/CXMLParser.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/KvThrow.h"

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

// Texts of the errors raised at the end of input inside a construct.
constexpr const char* kEndInName = "End of Data unexpected in a name";
constexpr const char* kEndInLiteral = "End of Data unexpected in a literal";
constexpr const char* kEndInAttribute = "End of Data unexpected in an attribute value";
constexpr const char* kEndInInstruction = "End of Data unexpected in a processing instruction";
constexpr const char* kEndInDeclaration = "End of Data unexpected in a declaration";
constexpr const char* kEndInSkipped = "End of Data unexpected in a skipped element";
constexpr const char* kTooDeep = "Elements nested deeper than 2048 levels";

struct sEntity {
    const char* name;
    char character;
};

const sEntity sEntitys[] = {
    {"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'},
};

// Length of the predefined reference at `run` (its name and ';'), or 0;
// `run` holds at least five bytes. The table sEntitys says the same.
inline int PredefinedEntity(const char* run) {
    switch (run[0]) {
        case 'a':
            if (run[1] == 'm' && run[2] == 'p' && run[3] == ';') return 4;
            if (run[1] == 'p' && run[2] == 'o' && run[3] == 's' && run[4] == ';') return 5;
            return 0;
        case 'l':
        case 'g':
            return run[1] == 't' && run[2] == ';' ? 3 : 0;
        case 'q':
            return run[1] == 'u' && run[2] == 'o' && run[3] == 't' && run[4] == ';' ? 5 : 0;
        default:
            return 0;
    }
}

// The character of a predefined reference, from its name's first byte and
// the byte after it ("amp" and "apos" share the first).
inline char PredefinedCharacter(char first, char second) {
    switch (first) {
        case 'a':
            return second == 'm' ? '&' : '\'';
        case 'l':
            return '<';
        case 'g':
            return '>';
        default:
            return '"';
    }
}

inline bool IsWhite(int c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

// Name characters: every byte but TAB, LF, CR, space, ! * + / = > ?.
struct NameTable {
    bool name[256];
    constexpr NameTable() : name() {
        const char excluded[] = "\t\n\r !*+/=>?";
        for (int i = 0; i < 256; ++i)
            name[i] = true;
        for (const char* p = excluded; *p; ++p)
            name[static_cast<unsigned char>(*p)] = false;
    }
};
constexpr NameTable kNames;

inline bool IsNameChar(int c) {
    return c >= 0 && kNames.name[c];
}

// Length of the name run at the start of `run`, from the reader's block as
// for RunLength. Every byte that is not a name character is below 0x40, so
// sixteen bytes at a time are searched for bytes below 0x40 and only those
// are looked up in the table.
inline int NameLength(const char* run, int available) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(run);
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(0x3F);
    for (int length = 0;; length += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + length));
        unsigned low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, limit), chunk)));
        const int left = available - length;
        if (left < 16) low |= 0xFFFFu << left;
        for (; low != 0; low &= low - 1) {
            const int at = length + __builtin_ctz(low);
            if (at >= available) return available;
            if (!kNames.name[bytes[at]]) return at;
        }
        if (left <= 16) return available;
    }
#else
    int length = 0;
    while (length < available && kNames.name[bytes[length]])
        ++length;
    return length;
#endif
}

// Length of the longest prefix of `run` holding neither `stop1` nor `stop2`.
// `run` comes from the reader's block: sixteen bytes may be loaded past its
// `available` bytes (the block's padding), and the bits for them are dropped.
inline int RunLength(const char* run, int available, int stop1, int stop2) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(stop1));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(stop2));
    for (int length = 0;; length += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + length));
        unsigned found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb))));
        const int left = available - length;
        if (left <= 16) {
            found &= (1u << left) - 1;
            return found != 0 ? length + __builtin_ctz(found) : available;
        }
        if (found != 0) return length + __builtin_ctz(found);
    }
#else
    const char a = static_cast<char>(stop1);
    const char b = static_cast<char>(stop2);
    int length = 0;
    while (length < available && run[length] != a && run[length] != b)
        ++length;
    return length;
#endif
}

// Length of the whitespace run at the start of `run`, from the reader's
// block as for RunLength.
inline int WhiteLength(const char* run, int available) {
#if defined(__SSE2__)
    for (int length = 0;; length += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + length));
        const __m128i white =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFFu;
        const int left = available - length;
        if (left <= 16) {
            other |= 1u << left;
            return length + __builtin_ctz(other);
        }
        if (other != 0) return length + __builtin_ctz(other);
    }
#else
    int length = 0;
    while (length < available && IsWhite(static_cast<unsigned char>(run[length])))
        ++length;
    return length;
#endif
}

// Appends `value` of 0x800 and above in the 3- to 6-byte UTF-8 form.
void AppendLongUTF8(TBuffer<char>* out, uint32_t value) {
    if (value > 0x7FFFFFFFu) KvThrow::Signal("Unicode value too big");
    char bytes[6];
    int count;
    if (value < 0x10000) {
        count = 3;
    } else if (value < 0x200000) {
        count = 4;
    } else if (value < 0x4000000) {
        count = 5;
    } else {
        count = 6;
    }
    static const unsigned char kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (int i = count - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    bytes[0] = static_cast<char>(kLead[count] | value);
    out->Append(bytes, count);
}

// Appends `value` in the 1- to 6-byte UTF-8 form; 0 appends nothing.
inline void AppendUTF8(TBuffer<char>* out, uint32_t value) {
    if (value < 0x80) {
        if (value != 0) out->Add(static_cast<char>(value));
    } else if (value < 0x800) {
        out->Add(static_cast<char>(0xC0 | (value >> 6)));
        out->Add(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        AppendLongUTF8(out, value);
    }
}

}  // namespace

// ------------------------------------------------------- CXMLBufferedReader

CXMLBufferedReader::CXMLBufferedReader(XIXMLReadStream* stream) : mStream(stream) {
    if (stream == nullptr) KvThrow::Signal("exception");
}

int CXMLBufferedReader::ReadBlock() {
    if (mEndOfSource) {
        mPosition = mCount = 0;
        return -1;
    }
    size_t got = mStream->Read(mBlock, kBlockSize);
    if (got > static_cast<size_t>(kBlockSize)) got = kBlockSize;
    if (got < static_cast<size_t>(kBlockSize)) mEndOfSource = true;
    mCount = static_cast<int>(got);
    mPosition = 0;
    if (mCount == 0) return -1;
    return static_cast<unsigned char>(mBlock[mPosition++]);
}

// ---------------------------------------------------------- CXMLCDataStream

CXMLCDataStream::CXMLCDataStream(CXMLBufferedReader* reader)
    : mReader(reader), mChar(reader->ReadChar()) {}

size_t CXMLCDataStream::Read(char* buffer, size_t size) {
    size_t delivered = 0;
    while (delivered < size && !mDone) {
        if (mChar == ']') {
            if (mPending == 2) {
                buffer[delivered++] = ']';
            } else {
                ++mPending;
            }
            mChar = mReader->ReadChar();
        } else if (mChar < 0) {
            mDone = true;
        } else if (mPending > 0) {
            if (mChar == '>' && mPending == 2) {
                mDone = true;
                mClosed = true;
            } else {
                buffer[delivered++] = ']';
                --mPending;
            }
        } else {
            buffer[delivered++] = static_cast<char>(mChar);
            mChar = mReader->ReadChar();
        }
    }
    return delivered;
}

void CXMLCDataStream::FinishReading() {
    char scratch[256];
    while (!mDone)
        Read(scratch, sizeof scratch);
}

// --------------------------------------------------------------- CXMLParser

// Lends one or two runs of the reader's block to a callback: the byte after
// each run is replaced by a NUL until the lender goes, also when the callback
// raises, and the parser's record of the runs (for LengthOf) goes with it.
class CXMLParser::Lend {
public:
    explicit Lend(CXMLParser* parser) : mParser(parser) {}
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;
    // Returns the NUL-terminated run.
    const char* Add(char* text, int length) {
        mEnds[mCount] = text + length;
        mSaved[mCount] = text[length];
        text[length] = '\0';
        mParser->mLent[mCount] = {text, static_cast<size_t>(length)};
        ++mCount;
        return text;
    }
    ~Lend() {
        while (mCount > 0) {
            --mCount;
            *mEnds[mCount] = mSaved[mCount];
            mParser->mLent[mCount] = LentString();
        }
    }

private:
    CXMLParser* mParser;
    char* mEnds[2] = {};
    char mSaved[2] = {};
    int mCount = 0;
};

void CXMLParser::Comment(const char*) {}

bool CXMLParser::ProcessingInstruction(const char*, const char*) {
    return true;
}

void CXMLParser::DocType(const char*, const char*, const char*, const char*) {}

bool CXMLParser::EvalEntity(char*, int) {
    return false;
}

void CXMLParser::CData(XIXMLReadStream* section) {
    mText.Clear();
    char block[2048];
    for (;;) {
        size_t got = section->Read(block, sizeof block);
        if (got == 0) break;
        mText.Append(block, static_cast<int>(got));
    }
    Data(mText.Terminate());
}

void CXMLParser::UnRead() {
    if (mReader != nullptr) mReader->UnRead();
    mChar = 0;
}

void CXMLParser::Parse(XIXMLReadStream* stream) {
    Run(stream, false);
}

void CXMLParser::FastParse(XIXMLReadStream* stream) {
    Run(stream, true);
}

void CXMLParser::Run(XIXMLReadStream* stream, bool fast) {
    if (mReader != nullptr) KvThrow::Signal("exception");
    CXMLBufferedReader reader(stream);
    struct ReleaseReader {
        CXMLParser* parser;
        ~ReleaseReader() { parser->mReader = nullptr; }
    } release{this};
    mReader = &reader;
    mDepth = 0;
    mFast = fast;

    Next();
    SkipWhite();
    if (mChar != '<') KvThrow::Signal("XML file must begin with <");
    for (;;) {
        Next();
        if (mChar == '!') {
            ReadInfo();
        } else if (mChar == '?') {
            if (!ReadPI()) return;
        } else {
            ReadNode();
            break;
        }
        SkipWhite();
        if (mChar != '<') KvThrow::Signal("XML root must begin with '<'");
    }
    for (;;) {
        SkipWhite();
        if (mChar != '<') {
            if (fast && mChar >= 0)
                KvThrow::Signal("Only comments and processing instructions accepted here");
            return;
        }
        Next();
        if (mChar == '!') {
            Next();
            if (mChar != '-')
                KvThrow::Signal("Only comments and processing instructions accepted here");
            ReadComment();
        } else if (mChar == '?') {
            if (!ReadPI()) return;
        } else {
            KvThrow::Signal("Only comments and processing instructions accepted here");
        }
    }
}

void CXMLParser::TakeRun(int stop1, int stop2) {
    int available;
    const char* run = mReader->Remaining(&available);
    const int length = RunLength(run, available, stop1, stop2);
    mText.Append(run, length);
    mReader->Skip(length);
    Next();
}

void CXMLParser::SkipWhiteRun() {
    while (IsWhite(mChar)) {
        // Indentation runs are taken straight from the reader's block, with
        // the byte after them when it lies there too.
        int available;
        const char* run = mReader->Remaining(&available);
        const int length = WhiteLength(run, available);
        if (length < available) {
            mReader->Skip(length + 1);
            mChar = static_cast<unsigned char>(run[length]);
            return;
        }
        mReader->Skip(length);
        Next();
    }
}

void CXMLParser::ReadToken() {
    if (!IsNameChar(mChar)) KvThrow::Signal(mChar < 0 ? kEndInName : "Must be a name here");
    mToken.Clear();
    for (;;) {
        mToken.Add(static_cast<char>(mChar));
        // Take the rest of the run straight from the reader's block.
        int available;
        const char* run = mReader->Remaining(&available);
        const int length = NameLength(run, available);
        mToken.Append(run, length);
        mReader->Skip(length);
        Next();
        if (!IsNameChar(mChar)) break;
    }
    if (mChar < 0) KvThrow::Signal(kEndInName);
    mToken.Terminate();
}

void CXMLParser::SkipToken() {
    if (!IsNameChar(mChar)) KvThrow::Signal(mChar < 0 ? kEndInName : "Must be a name here");
    for (;;) {
        int available;
        const char* run = mReader->Remaining(&available);
        mReader->Skip(NameLength(run, available));
        Next();
        if (!IsNameChar(mChar)) break;
    }
    if (mChar < 0) KvThrow::Signal(kEndInName);
}

// After "<!": a CDATA section, a comment or the document type.
void CXMLParser::ReadInfo() {
    Next();
    if (mChar == '[') {
        ReadCData();
        return;
    }
    if (mChar == '-') {
        ReadComment();
        return;
    }
    ReadToken();
    if (!(mToken == "DOCTYPE")) KvThrow::Signal("Only !DOCTYPE is recognized.");
    SkipWhite();
    ReadToken();
    mName.Clear();
    mName.Append(mToken.Data(), mToken.Length());
    mName.Terminate();
    SkipWhite();
    bool hasPublic = false;
    bool hasSystem = false;
    if (mChar != '[') {
        ReadToken();
        if (mToken == "PUBLIC") {
            ReadLiteral(&mPublic);
            ReadLiteral(&mSystem);
            hasPublic = hasSystem = true;
        } else if (mToken == "SYSTEM") {
            ReadLiteral(&mSystem);
            hasSystem = true;
        } else {
            KvThrow::Signal("Only PUBLIC and SYSTEM can be specified here");
        }
    }
    SkipWhite();
    mText.Clear();
    if (mChar == '[') {
        for (Next(); mChar != ']'; Next()) {
            if (mChar < 0) KvThrow::Signal(kEndInDeclaration);
            mText.Add(static_cast<char>(mChar));
        }
        Next();
        SkipWhite();
    }
    if (mChar != '>') KvThrow::Signal("Declaration must end with '>'.");
    DocType(mName.Data(), hasPublic ? mPublic.Data() : nullptr,
            hasSystem ? mSystem.Data() : nullptr, mText.Terminate());
    Next();
    SkipWhite();
}

void CXMLParser::ReadLiteral(TBuffer<char>* out) {
    SkipWhite();
    if (mChar != '"' && mChar != '\'') KvThrow::Signal("Literal must start with ' or \".");
    const int quote = mChar;
    out->Clear();
    for (Next(); mChar != quote; Next()) {
        if (mChar < 0) KvThrow::Signal(kEndInLiteral);
        out->Add(static_cast<char>(mChar));
    }
    out->Terminate();
    Next();
    SkipWhite();
}

// After "<?". Returns the callback's answer: false ends the parse.
bool CXMLParser::ReadPI() {
    Next();
    ReadToken();
    SkipWhite();
    mText.Clear();
    for (;;) {
        if (mChar < 0) KvThrow::Signal(kEndInInstruction);
        if (mChar == '?') {
            Next();
            if (mChar == '>') break;
            mText.Add('?');
            continue;
        }
        mText.Add(static_cast<char>(mChar));
        Next();
    }
    bool goOn = ProcessingInstruction(mToken.Terminate(), mText.Terminate());
    Next();
    SkipWhite();
    return goOn;
}

// After "<!-".
void CXMLParser::ReadComment() {
    Next();
    if (mChar != '-') KvThrow::Signal("Comment must begin with '<!--'");
    mText.Clear();
    for (;;) {
        Next();
        if (mChar < 0) KvThrow::Signal("Missing comment closing '-->'");
        const int length = mText.Length();
        if (mChar == '>' && length >= 2 && mText.Data()[length - 1] == '-' &&
            mText.Data()[length - 2] == '-') {
            mText.Truncate(length - 2);
            break;
        }
        mText.Add(static_cast<char>(mChar));
    }
    Comment(mText.Terminate());
    Next();
    SkipWhite();
}

// After "<![" or "<[".
void CXMLParser::ReadCData() {
    for (const char* expected = "CDATA["; *expected; ++expected) {
        Next();
        if (mChar != static_cast<unsigned char>(*expected)) KvThrow::Signal("Must be CDATA here");
    }
    CXMLCDataStream section(mReader);
    CData(&section);
    section.FinishReading();
    if (!section.IsClosed()) KvThrow::Signal("Error while reading <[CDATA[...]]>");
    Next();
    SkipWhite();
}

// Entered with the first character of the element's name current.
void CXMLParser::ReadNode() {
    if (mDepth >= kMaxDepth) KvThrow::Signal(kTooDeep);
    ++mDepth;
    const void* token;
    int available = 0;
    char* start = nullptr;
    int length = 0;
    if (!mFast && IsNameChar(mChar) && mReader->Current() == mChar) {
        start = mReader->Remaining(&available) - 1;
        length = NameLength(start, available + 1);
    }
    if (length > 0 && length <= available) {
        // A name lying whole in the block, ended there, is lent to OpenNode;
        // the reader is left as ReadToken leaves it.
        mReader->Skip(length - 1);
        Next();
        Lend lend(this);
        token = OpenNode(lend.Add(start, length));
    } else {
        ReadToken();
        token = OpenNode(mToken.Data());
    }
    if (mFast && token == nullptr) {
        FastReadNode();
        --mDepth;
        return;
    }
    bool empty = false;
    ReadStartTagEnd(true, &empty);
    if (empty) {
        CloseNode(token);
        Next();
        SkipWhite();
        --mDepth;
        return;
    }
    Next();
    SkipWhite();
    for (;;) {
        SkipWhite();
        if (mChar != '<') {
            ReadData();
            continue;
        }
        Next();
        if (mChar == '!') {
            ReadInfo();
        } else if (mChar == '[') {
            ReadCData();
        } else if (mChar == '/') {
            break;
        } else {
            ReadNode();
        }
    }
    // End tag: its name is read but not compared with the start tag's, so
    // it is not kept either. The common "name>" lying whole in the block is
    // passed over in one step, leaving the state the general way leaves.
    {
        int available;
        const char* run = mReader->Remaining(&available);
        const int length = NameLength(run, available);
        if (length > 0 && length < available && run[length] == '>') {
            mReader->Skip(length + 1);
            mChar = '>';
            CloseNode(token);
            Next();
            SkipWhite();
            --mDepth;
            return;
        }
    }
    Next();
    SkipToken();
    SkipWhite();
    if (mChar != '>') KvThrow::Signal("exception");
    CloseNode(token);
    Next();
    SkipWhite();
    --mDepth;
}

// Reads the attributes of a start tag up to "/>" or ">". With `empty` set,
// the current character is the '>' of "/>"; otherwise it is the '>'.
void CXMLParser::ReadStartTagEnd(bool report, bool* empty) {
    for (;;) {
        SkipWhite();
        if (mChar == '/') {
            Next();
            if (mChar != '>') KvThrow::Signal("Bad empty node closing.");
            *empty = true;
            return;
        }
        if (mChar == '>') {
            *empty = false;
            return;
        }
        ReadAttribute(report);
    }
}

bool CXMLParser::ReadAttributeInBlock(bool report) {
    // The block from the current character on; the current character must
    // be the block's last delivered byte.
    if (mChar < 0 || mReader->Current() != mChar) return false;
    int available;
    char* start = mReader->Remaining(&available) - 1;
    const int size = available + 1;
    int i = NameLength(start, size);
    const int nameLength = i;
    if (nameLength == 0 || i + 1 >= size || start[i] != '=') return false;
    const char quote = start[++i];
    if (quote != '"' && quote != '\'') return false;
    const int valueStart = ++i;
    // A value without references is lent from the block; one with them is
    // built in the text buffer.
    bool lent = true;
    for (;;) {
        const int length = RunLength(start + i, size - i, quote, '&');
        if (!lent) mText.Append(start + i, length);
        i += length;
        if (i >= size) return false;
        if (start[i] == quote) break;
        if (lent) {
            mText.Clear();
            mText.Append(start + valueStart, i - valueStart);
            lent = false;
        }
        const int used = TakeEntityInBlock(start + i + 1, size - i - 1);
        if (used == 0) return false;
        i += 1 + used;
    }
    // The state the general way reports in: the closing quote current.
    mReader->Skip(i);
    mChar = static_cast<unsigned char>(quote);
    if (report) {
        Lend lend(this);
        const char* name = lend.Add(start, nameLength);
        if (lent) {
            Attribute(name, lend.Add(start + valueStart, i - valueStart));
        } else {
            Attribute(name, mText.Terminate());
        }
    }
    Next();
    SkipWhite();
    return true;
}

void CXMLParser::ReadAttribute(bool report) {
    if (ReadAttributeInBlock(report)) return;
    ReadToken();
    SkipWhite();
    if (mChar != '=') KvThrow::Signal("Attribute name must be followed by '='.");
    Next();
    SkipWhite();
    if (mChar != '"' && mChar != '\'')
        KvThrow::Signal("Attribute value must begin with ''' or '\"'.");
    const int quote = mChar;
    mText.Clear();
    Next();
    while (mChar != quote) {
        if (mChar < 0) KvThrow::Signal(kEndInAttribute);
        if (mChar == '&') {
            ReadEntity();
            continue;
        }
        mText.Add(static_cast<char>(mChar));
        TakeRun(quote, '&');
    }
    if (report) Attribute(mToken.Terminate(), mText.Terminate());
    Next();
    SkipWhite();
}

bool CXMLParser::ReadDataInBlock() {
    if (mChar < 0 || mReader->Current() != mChar) return false;
    int available;
    char* start = mReader->Remaining(&available) - 1;
    const int size = available + 1;
    // A run without references is lent from the block, as attribute values.
    bool lent = true;
    int i = 0;
    for (;;) {
        const int length = RunLength(start + i, size - i, '<', '&');
        if (!lent) mText.Append(start + i, length);
        i += length;
        if (i >= size) return false;
        if (start[i] == '<') break;
        if (lent) {
            mText.Clear();
            mText.Append(start, i);
            lent = false;
        }
        const int used = TakeEntityInBlock(start + i + 1, size - i - 1);
        if (used == 0) return false;
        i += 1 + used;
    }
    // The state the general way reports in: the '<' current.
    mReader->Skip(i);
    mChar = '<';
    if (lent) {
        Lend lend(this);
        Data(lend.Add(start, i));
    } else {
        Data(mText.Terminate());
    }
    return true;
}

int CXMLParser::TakeEntityInBlock(const char* run, int available) {
    if (available >= 5) {
        const int used = PredefinedEntity(run);
        if (used > 0) {
            mText.Add(PredefinedCharacter(run[0], run[1]));
            return used;
        }
    }
    if (available < 2 || run[0] != '#') return 0;
    // As ReadEntity: the name is at most 255 bytes; a bad digit or a longer
    // name goes the general way, which raises.
    const int limit = available < 256 ? available : 256;
    uint32_t value = 0;
    int i;
    if (run[1] == 'x') {
        for (i = 2; i < limit && run[i] != ';'; ++i) {
            const char c = run[i];
            if (c >= '0' && c <= '9') {
                value = value * 16 + static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value = value * 16 + static_cast<uint32_t>(c - 'a' + 10);
            } else {
                return 0;
            }
        }
    } else {
        for (i = 1; i < limit && run[i] != ';'; ++i) {
            const char c = run[i];
            if (c < '0' || c > '9') return 0;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
    }
    if (i >= limit) return 0;
    AppendUTF8(&mText, value);
    return i + 1;
}

// Entered on the first character of a text run; ends on '<'.
void CXMLParser::ReadData() {
    if (ReadDataInBlock()) return;
    mText.Clear();
    for (;;) {
        if (mChar == '<') break;
        if (mChar < 0) KvThrow::Signal("exception");
        if (mChar == '&') {
            ReadEntity();
            continue;
        }
        mText.Add(static_cast<char>(mChar));
        TakeRun('<', '&');
    }
    Data(mText.Terminate());
}

// Entered on '&'; appends the replacement to the text buffer and leaves the
// character after ';' current.
void CXMLParser::ReadEntity() {
    int available;
    const char* run = mReader->Remaining(&available);
    // The five predefined references are recognised in the block itself.
    if (available >= 5) {
        const int used = PredefinedEntity(run);
        if (used > 0) {
            mText.Add(PredefinedCharacter(run[0], run[1]));
            mReader->Skip(used);
            Next();
            return;
        }
    }
    char name[256];
    int length = 0;
    // A reference that lies whole in the reader's block is taken in one step.
    const void* end = memchr(run, ';', static_cast<size_t>(available < 256 ? available : 256));
    if (end != nullptr) {
        length = static_cast<int>(static_cast<const char*>(end) - run);
        memcpy(name, run, static_cast<size_t>(length));
        mReader->Skip(length + 1);
    } else {
        for (;;) {
            Next();
            if (mChar < 0) KvThrow::Signal("End of Data unexpected");
            if (mChar == ';') break;
            if (length == 255) KvThrow::Signal("Entity too big");
            name[length++] = static_cast<char>(mChar);
        }
    }
    name[length] = '\0';
    Next();

    if (name[0] == '#') {
        uint32_t value = 0;
        if (name[1] == 'x') {
            for (const char* p = name + 2; *p; ++p) {
                uint32_t digit;
                if (*p >= '0' && *p <= '9') {
                    digit = static_cast<uint32_t>(*p - '0');
                } else if (*p >= 'a' && *p <= 'f') {
                    digit = static_cast<uint32_t>(*p - 'a' + 10);
                } else {
                    KvThrow::Signal("Bad unicode value");
                }
                value = value * 16 + digit;
            }
        } else {
            for (const char* p = name + 1; *p; ++p) {
                if (*p < '0' || *p > '9') KvThrow::Signal("Bad unicode value");
                value = value * 10 + static_cast<uint32_t>(*p - '0');
            }
        }
        AppendUTF8(&mText, value);
        return;
    }
    for (const sEntity& entity : sEntitys) {
        if (strcmp(name, entity.name) == 0) {
            mText.Add(entity.character);
            return;
        }
    }
    if (!EvalEntity(name, static_cast<int>(sizeof name))) KvThrow::Signal("Unrecognized entity");
    name[sizeof name - 1] = '\0';
    mText.Append(name, static_cast<int>(strlen(name)));
}

// Skips an element whose token is null: attributes are read and dropped; the
// content is scanned for "/" followed by the element's own name.
void CXMLParser::FastReadNode() {
    mName.Clear();
    mName.Append(mToken.Data(), mToken.Length());
    mName.Terminate();
    bool empty = false;
    ReadStartTagEnd(false, &empty);
    Next();
    if (empty) {
        SkipWhite();
        return;
    }
    for (;;) {
        if (mChar < 0) KvThrow::Signal(kEndInSkipped);
        if (mChar != '/') {
            Next();
            continue;
        }
        Next();
        if (mChar == '/' || mChar == '>') {
            Next();
            continue;
        }
        if (mChar < 0) KvThrow::Signal(kEndInSkipped);
        ReadToken();
        if (mToken.Length() == mName.Length() &&
            memcmp(mToken.Data(), mName.Data(), static_cast<size_t>(mName.Length())) == 0) {
            Next();
            SkipWhite();
            return;
        }
    }
}

}  // namespace KorvelXML

// Child nodes other than elements: processing instructions, comments,
// document types, character data, and attributes.
#include "xml/XCXMLNode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/KvThrow.h"
#include "xml/XCXMLWriter.h"
#include "xml/XMLText.h"

namespace KorvelXML {

using detail::CopyOptionalText;
using detail::CopyText;
using detail::ReplaceText;
using Korvel::KvThrow;

// ---------------------------------------------------------------- XCXMLNode

void XCXMLNode::Destroy() {
    mGuard.CheckMine();
    delete this;
}

unsigned XCXMLNode::Index() const {
    return mParent == nullptr ? kXMLNotFound : mParent->IndexOf(this);
}

XCXMLNode::~XCXMLNode() {
    if (mParent == nullptr) return;
    try {
        mParent->RemoveNode(this);
    } catch (...) {
        detail::ReportDestructorException("XCXMLNode::~XCXMLNode", std::current_exception());
    }
}

// ------------------------------------------------------------------ XCXMLPI

XCXMLPI::XCXMLPI(const char* processor, const char* instruction) {
    mProcessor = CopyText(processor);
    try {
        mInstruction = CopyText(instruction);
    } catch (...) {
        free(mProcessor);
        throw;
    }
}

XCXMLPI::~XCXMLPI() {
    free(mProcessor);
    free(mInstruction);
}

void XCXMLPI::SetProcessor(const char* processor) {
    ReplaceText(&mProcessor, processor, true);
}

void XCXMLPI::SetInstruction(const char* instruction) {
    ReplaceText(&mInstruction, instruction, true);
}

void XCXMLPI::WriteTo(XCXMLWriter* writer, int depth) const {
    writer->Indent(depth);
    writer->Write("<?");
    writer->Write(mProcessor);
    writer->WriteChar(' ');
    writer->Write(mInstruction);
    writer->Write("?>");
}

void XCXMLPI::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLPI::Copy - target");
    target->AddPI(mProcessor, mInstruction);
}

// ------------------------------------------------------------- XCXMLComment

XCXMLComment::XCXMLComment(const char* comment) : mComment(CopyText(comment)) {}

XCXMLComment::~XCXMLComment() {
    free(mComment);
}

void XCXMLComment::SetComment(const char* comment) {
    ReplaceText(&mComment, comment, true);
}

void XCXMLComment::WriteTo(XCXMLWriter* writer, int depth) const {
    writer->Indent(depth);
    writer->Write("<!--");
    writer->Write(mComment);
    writer->Write("-->");
}

void XCXMLComment::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLComment::Copy - target");
    target->AddComment(mComment);
}

// ------------------------------------------------------------- XCXMLDocType

XCXMLDocType::XCXMLDocType(const XCXMLKey& token, const char* publicId, const char* systemId,
                           const char* local)
    : mToken(token) {
    try {
        mPublic = CopyOptionalText(publicId);
        mSystem = CopyOptionalText(systemId);
        mLocal = CopyOptionalText(local);
    } catch (...) {
        free(mPublic);
        free(mSystem);
        throw;
    }
}

XCXMLDocType::~XCXMLDocType() {
    free(mPublic);
    free(mSystem);
    free(mLocal);
}

void XCXMLDocType::SetPublic(const char* text) {
    ReplaceText(&mPublic, text, false);
}
void XCXMLDocType::SetSystem(const char* text) {
    ReplaceText(&mSystem, text, false);
}
void XCXMLDocType::SetLocal(const char* text) {
    ReplaceText(&mLocal, text, false);
}

namespace {

// A literal of a document type, unescaped between double quotes; one that
// holds a double quote (read from between single quotes) between single
// quotes, so that it reads back.
void WriteLiteral(XCXMLWriter* writer, const char* text) {
    const char quote = text != nullptr && strchr(text, '"') != nullptr ? '\'' : '"';
    writer->WriteChar(quote);
    writer->Write(text);
    writer->WriteChar(quote);
}

}  // namespace

void XCXMLDocType::WriteTo(XCXMLWriter* writer, int depth) const {
    writer->Indent(depth);
    writer->Write("<!DOCTYPE ");
    writer->Write(mToken.c_str());
    if (mPublic != nullptr) {
        // A public identifier always comes with a system literal; an absent
        // one is written empty.
        writer->Write(" PUBLIC ");
        WriteLiteral(writer, mPublic);
        writer->WriteChar(' ');
        WriteLiteral(writer, mSystem);
    } else if (mSystem != nullptr) {
        writer->Write(" SYSTEM ");
        WriteLiteral(writer, mSystem);
    }
    if (mLocal != nullptr) {
        writer->Write(" [");
        writer->Write(mLocal);
        writer->WriteChar(']');
    }
    writer->WriteChar('>');
}

void XCXMLDocType::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLDocType::Copy - target");
    XCXMLKey token;
    if (!mToken.IsNull()) token = target->GetKey(mToken.c_str());
    target->AddDocType(token, mPublic, mSystem, mLocal);
}

// ---------------------------------------------------------------- XCXMLData

namespace {

// A node block (NodeMemory) holding an object of `size` bytes followed by a
// copy of `text`; `*copy` receives the address of the copy.
template <class Word>
inline void CopyWord(char* to, const char* from) {
    Word word;
    memcpy(&word, from, sizeof word);
    memcpy(to, &word, sizeof word);
}

// memcpy, with the short copies most values and texts need done in place
// with two words (overlapping when the length is not a word's).
inline void CopyBytes(char* to, const char* from, size_t length) {
    if (length > 16) {
        memcpy(to, from, length);
    } else if (length >= 8) {
        CopyWord<uint64_t>(to, from);
        CopyWord<uint64_t>(to + length - 8, from + length - 8);
    } else if (length >= 4) {
        CopyWord<uint32_t>(to, from);
        CopyWord<uint32_t>(to + length - 4, from + length - 4);
    } else if (length >= 2) {
        CopyWord<uint16_t>(to, from);
        CopyWord<uint16_t>(to + length - 2, from + length - 2);
    } else if (length == 1) {
        to[0] = from[0];
    }
}

// `length` is the length of `text`.
void* BlockWithText(NodePool* pool, size_t size, const char* text, size_t length, char** copy) {
    if (length > SIZE_MAX - size - 1) NodeMemory::RefuseSize();
    void* block = NodeMemory::Allocate(size + length + 1, pool);
    *copy = static_cast<char*>(block) + size;
    CopyBytes(*copy, text, length);
    (*copy)[length] = '\0';
    return block;
}

size_t CheckedLength(const char* text) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    return strlen(text);
}

// Replaces a string that may live inside its owner's block. The new one goes
// to the heap, so that changing a value over and over reuses memory.
void ReplaceOwnedText(char** target, bool* onHeap, const char* text) {
    char* copy = CopyText(text);
    if (*onHeap) free(*target);
    *target = copy;
    *onHeap = true;
}

}  // namespace

XCXMLData* XCXMLData::Create(NodePool* pool, const char* text) {
    return Create(pool, text, CheckedLength(text));
}

XCXMLData* XCXMLData::Create(NodePool* pool, const char* text, size_t length) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    char* copy;
    void* block = BlockWithText(pool, sizeof(XCXMLData), text, length, &copy);
    XCXMLData* data = ::new (block) XCXMLData(copy, InlineText{});
    data->SetPool(pool);
    return data;
}

XCXMLData::XCXMLData(const char* text) : mText(CopyText(text)) {}

XCXMLData::XCXMLData(IXMLCData* provider) : mProvider(provider) {
    if (provider == nullptr) KvThrow::SignalNULL(nullptr);
}

XCXMLData::~XCXMLData() {
    if (mTextOnHeap) free(mText);
    if (mProvider != nullptr) DestroyProvider(mProvider);
}

const char* XCXMLData::GetData() const {
    if (mProvider != nullptr) KvThrow::Signal("exception");
    return mText;
}

void XCXMLData::SetData(const char* text) {
    if (mProvider != nullptr) KvThrow::Signal("exception");
    ReplaceOwnedText(&mText, &mTextOnHeap, text);
}

void XCXMLData::GetFmtData(const char* format, void* out) const {
    detail::ScanText(GetData(), format, out);
}

void XCXMLData::SetFmtData(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    try {
        detail::FormatText(buffer, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    SetData(buffer);
}

namespace {

// Text outside the root element reads back only from a CDATA section (the
// parser takes no plain text there). A "]]>", which no section read can hold,
// is split across two sections.
void WriteCDataSections(XCXMLWriter* writer, const char* text) {
    writer->Write("<![CDATA[");
    for (const char* end; (end = strstr(text, "]]>")) != nullptr; text = end + 2) {
        writer->Write(text, static_cast<size_t>(end - text) + 2);
        writer->Write("]]><![CDATA[");
    }
    writer->Write(text);
    writer->Write("]]>");
}

}  // namespace

void XCXMLData::WriteTo(XCXMLWriter* writer, int depth) const {
    if (mProvider == nullptr && dynamic_cast<const XCXMLRoot*>(GetParent()) != nullptr) {
        WriteCDataSections(writer, mText != nullptr ? mText : "");
    } else if (mProvider == nullptr) {
        writer->WriteData(mText);
    } else {
        const bool section = mProvider->CDataSectionRequested();
        if (section) writer->Write("<![CDATA[");
        if (!mProvider->Write(writer->GetStream(), depth, this)) KvThrow::Signal("exception");
        if (section) writer->Write("]]>");
    }
    writer->SetSkipNextIndent(true);
}

void XCXMLData::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLData::Copy - target");
    if (mProvider == nullptr) {
        target->AddData(mText);
    } else {
        target->AddData(mProvider->Clone());
    }
}

// ----------------------------------------------------------- XCXMLAttribute

XCXMLAttribute* XCXMLAttribute::Create(NodePool* pool, XIXMLElement* element, const XCXMLKey& name,
                                       const char* value) {
    if (name.IsNull()) KvThrow::SignalNULL(nullptr);
    return Create(pool, element, name, value, CheckedLength(value));
}

XCXMLAttribute* XCXMLAttribute::Create(NodePool* pool, XIXMLElement* element, const XCXMLKey& name,
                                       const char* value, size_t length) {
    if (name.IsNull() || value == nullptr) KvThrow::SignalNULL(nullptr);
    char* copy;
    void* block = BlockWithText(pool, sizeof(XCXMLAttribute), value, length, &copy);
    XCXMLAttribute* attribute = ::new (block) XCXMLAttribute(element, name, copy, InlineText{});
    return attribute;
}

XCXMLAttribute::XCXMLAttribute(XIXMLElement* element, const XCXMLKey& name, const char* value)
    : mElement(element), mName(name) {
    if (name.IsNull()) KvThrow::SignalNULL(nullptr);
    mValue = CopyText(value);
}

XCXMLAttribute::~XCXMLAttribute() {
    if (mElement != nullptr) {
        try {
            mElement->RemoveAttribute(this);
        } catch (...) {
            detail::ReportDestructorException("XCXMLAttribute::~XCXMLAttribute",
                                              std::current_exception());
        }
    }
    if (mValueOnHeap) free(mValue);
}

void XCXMLAttribute::Destroy() {
    mGuard.CheckMine();
    delete this;
}

void XCXMLAttribute::SetName(const XCXMLKey& name) {
    if (name.IsNull()) KvThrow::SignalNULL(nullptr);
    mName = name;
}

void XCXMLAttribute::SetValue(const char* value) {
    ReplaceOwnedText(&mValue, &mValueOnHeap, value);
}

void XCXMLAttribute::GetFmtValue(const char* format, void* out) const {
    detail::ScanText(mValue, format, out);
}

void XCXMLAttribute::SetFmtValue(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    try {
        detail::FormatText(buffer, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    SetValue(buffer);
}

void XCXMLAttribute::WriteTo(XCXMLWriter* writer) const {
    writer->WriteChar(' ');
    writer->Write(mName.c_str());
    writer->WriteChar('=');
    writer->WriteQuoted('"', mValue);
}

void XCXMLAttribute::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLAttribute::Copy - target");
    XCXMLKey name = target->GetKey(mName.c_str());
    target->AddAttribute(name, mValue);
}

}  // namespace KorvelXML

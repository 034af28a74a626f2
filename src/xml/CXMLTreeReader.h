// Builds an XCXMLTree from a byte stream with the parser's callbacks. The
// returned tree belongs to the caller; on any error the partial tree is
// destroyed and the exception passes on. One tree at a time per reader.
#pragma once

#include "xml/CXMLParser.h"
#include "xml/XCXMLTree.h"

namespace KorvelXML {

class XCXMLElement;

/// Consumes a CDATA section on behalf of an element (for example into a
/// character-data provider). Returning false fails the parse.
class IXMLCDataReader {
public:
    /// Reads `section` into `element`; false fails the parse.
    virtual bool ReadCData(XIXMLElement* element, XIXMLReadStream* section) = 0;
    /// Releases the reader.
    virtual ~IXMLCDataReader() = default;
};

/// Reads a whole document into an XCXMLTree: from a stream, a buffer or a
/// string. The tree belongs to the caller; on any error the partial tree is
/// destroyed and the parser's std::runtime_error passes on. One tree at a
/// time per reader, on one thread.
class CXMLTreeReader : public CXMLParser {
public:
    /// `cdataReader` (not owned, may be null) handles CDATA sections; without
    /// one they become text data.
    explicit CXMLTreeReader(IXMLCDataReader* cdataReader = nullptr);
    /// Destroys the reader (not the trees it made).
    ~CXMLTreeReader() override;

    /// Parses a whole document into a new tree owned by the caller.
    [[nodiscard]] XCXMLTree* ReadTree(XIXMLReadStream* stream);
    /// Parses the `size` bytes at `data` (NUL bytes are part of the document).
    /// A null `data` with a non-zero size raises a null-pointer failure.
    [[nodiscard]] XCXMLTree* ReadTree(const void* data, size_t size);
    /// Parses a NUL-terminated string: the document ends at its first NUL. A
    /// null text raises a null-pointer failure.
    [[nodiscard]] XCXMLTree* ReadTreeFromString(const char* text);

    ///@{
    /// The parser's callbacks, each adding what it reports to the element being
    /// filled.
    void Comment(const char* text) override;
    bool ProcessingInstruction(const char* target, const char* data) override;
    void DocType(const char* name, const char* publicId, const char* systemId,
                 const char* local) override;
    const void* OpenNode(const char* name) override;
    void Attribute(const char* name, const char* value) override;
    void Data(const char* text) override;
    void CData(XIXMLReadStream* section) override;
    void CloseNode(const void* token) override;
    ///@}

private:
    XCXMLElement* Current() const;
    /// The tree's key for `name` of `length` bytes, through a small cache of
    /// the names seen last.
    XCXMLKey KeyOf(const char* name, size_t length);

    /// A document uses few distinct names: two recent keys per slot (chosen by
    /// the first two bytes), so that most names cost a short compare instead
    /// of hashing and probing the tree's table. Emptied with every tree.
    struct CachedName {
        XCXMLKey key;
        size_t length = 0;
    };
    static constexpr unsigned kNameSlots = 32;
    CachedName mNameCache[kNameSlots][2];

    XCXMLTree* mTree = nullptr;
    /// The element being filled: the root or an element this reader made,
    /// both of the tree's own kind.
    XCXMLElement* mCurrent = nullptr;
    IXMLCDataReader* mCDataReader;
};

}  // namespace KorvelXML

// A document: owns one root (an element with an empty name that also owns the
// document's name table) and the pool its nodes come from. Not thread-safe;
// separate documents are independent, except that a node moved from one into
// the other keeps using its first document's pool: such documents are used
// from one thread at a time. The pool outlives the tree while such nodes live.
#pragma once

#include <string>

#include "xml/XCXMLKey.h"
#include "xml/XIXMLNode.h"

namespace KorvelXML {

class XCXMLRoot;

/// A document: the tree reader makes one from a stream, a buffer or a
/// string (CXMLTreeReader), or build one from GetRoot(). It owns its root
/// and, through it, every node and name. One thread at a time.
class XCXMLTree {
public:
    /// An empty document: a root with no children.
    XCXMLTree();
    /// Destroys the root and everything in it; failures are reported.
    virtual ~XCXMLTree();
    XCXMLTree(const XCXMLTree&) = delete;
    XCXMLTree& operator=(const XCXMLTree&) = delete;

    /// The document node; owned by the tree.
    XIXMLElement* GetRoot() const;
    /// Interns `text` in the document's table; copy the result into a key at once.
    const XCXMLKey& GetKey(const char* text) const;
    /// Writes the whole document; the output ends with one line feed.
    void Write(XIXMLWriteStream* stream) const;
    /// The whole document as Write produces it.
    std::string WriteToString() const;

private:
    XCXMLRoot* mRoot;
};

}  // namespace KorvelXML

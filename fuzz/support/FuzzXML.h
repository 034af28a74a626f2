// A structural comparison of two documents, for the fuzz targets of the XML
// library.
#pragma once

#include <cstring>
#include <string>

#include "xml/XCXMLTree.h"
#include "xml/XIXMLNode.h"

namespace fuzzsupport {

inline bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

// Why two subtrees differ, or empty when they are equal: same kinds of nodes
// in the same order, same names, attributes (in order), texts.
inline std::string Difference(const KorvelXML::XIXMLElement* a, const KorvelXML::XIXMLElement* b) {
    using namespace KorvelXML;
    if (!SameText(a->GetName().c_str(), b->GetName().c_str())) return "element names";
    const XIXMLAttribute* x = a->GetFirstAttribute();
    const XIXMLAttribute* y = b->GetFirstAttribute();
    for (; x != nullptr && y != nullptr; x = x->GetNext(), y = y->GetNext()) {
        if (!SameText(x->GetName().c_str(), y->GetName().c_str())) return "attribute names";
        if (!SameText(x->GetValue(), y->GetValue())) return "attribute values";
    }
    if (x != nullptr || y != nullptr) return "attribute counts";
    XIXMLNode* m = a->GetFirstNode();
    XIXMLNode* n = b->GetFirstNode();
    for (; m != nullptr && n != nullptr; m = m->GetNext(), n = n->GetNext()) {
        if (XIXMLElement* e = m->AsElement()) {
            if (n->AsElement() == nullptr) return "node kinds (element)";
            const std::string inner = Difference(e, n->AsElement());
            if (!inner.empty()) return inner;
        } else if (XIXMLData* d = m->AsData()) {
            if (n->AsData() == nullptr) return "node kinds (data)";
            if (!SameText(d->GetData(), n->AsData()->GetData())) return "data texts";
        } else if (XIXMLComment* c = m->AsComment()) {
            if (n->AsComment() == nullptr) return "node kinds (comment)";
            if (!SameText(c->GetComment(), n->AsComment()->GetComment())) return "comments";
        } else if (XIXMLPI* p = m->AsPI()) {
            if (n->AsPI() == nullptr) return "node kinds (instruction)";
            if (!SameText(p->GetProcessor(), n->AsPI()->GetProcessor()) ||
                !SameText(p->GetInstruction(), n->AsPI()->GetInstruction()))
                return "instructions";
        } else if (XIXMLDocType* t = m->AsDocType()) {
            XIXMLDocType* u = n->AsDocType();
            if (u == nullptr) return "node kinds (document type)";
            if (!SameText(t->GetToken().c_str(), u->GetToken().c_str()) ||
                !SameText(t->GetPublic(), u->GetPublic()) ||
                !SameText(t->GetSystem(), u->GetSystem()) ||
                !SameText(t->GetLocal(), u->GetLocal()))
                return "document types";
        } else {
            return "unknown node kind";
        }
    }
    if (m != nullptr || n != nullptr) return "child counts";
    return {};
}

}  // namespace fuzzsupport

// Shared helpers of the XML test suite: a write stream of limited size, a reporter that
// records messages, and a parser that records its callbacks as text.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XCReporter.h"
#include "xml/CXMLParser.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"
#include "xml/XIXMLStream.h"

namespace xmltest {

// Collects what is written; accepts at most `limit` bytes in all (for
// checking how a short write is handled).
class StringWriteStream : public KorvelXML::XIXMLWriteStream {
public:
    explicit StringWriteStream(size_t limit = std::string::npos) : mLimit(limit) {}
    size_t Write(const void* data, size_t size) override {
        size_t count = std::min(size, mLimit - text.size());
        text.append(static_cast<const char*>(data), count);
        return count;
    }
    std::string text;

private:
    size_t mLimit;
};

// Records every message sent while it is the current reporter.
class RecordingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override {
        messages.emplace_back(kind, text ? text : "");
    }
    bool Has(EMsgType kind, const std::string& text) const {
        return std::find(messages.begin(), messages.end(), std::make_pair(kind, text)) !=
               messages.end();
    }
    std::vector<std::pair<EMsgType, std::string>> messages;
};

// Runs `action` and returns the text of the std::exception it raises, or
// "no exception".
template <class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

// Writes a whole tree into a string.
inline std::string WriteTree(const KorvelXML::XCXMLTree& tree) {
    return tree.WriteToString();
}

// Parses `text` into a tree and writes it back; errors propagate.
inline std::string Reformat(const std::string& text) {
    KorvelXML::CXMLTreeReader reader;
    std::unique_ptr<KorvelXML::XCXMLTree> tree(reader.ReadTree(text.data(), text.size()));
    return WriteTree(*tree);
}

}  // namespace xmltest

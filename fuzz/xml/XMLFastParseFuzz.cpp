// libFuzzer target of FastParse. The first byte chooses which elements are
// skipped (those whose name starts with it; 0 skips none), the rest is the
// document. With nothing skipped, FastParse must report exactly what Parse
// reports, and may refuse only what follows the root element.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "support/FuzzSupport.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLParser.h"

namespace {

using namespace KorvelXML;

// Records every callback as text; skips elements whose name starts with `skip`.
class Recorder : public CXMLParser {
public:
    explicit Recorder(char skip) : mSkip(skip) {}
    std::string events;

    void Comment(const char* text) override { Add("comment", text); }
    bool ProcessingInstruction(const char* target, const char* data) override {
        Add("pi", target);
        Add("pi-data", data);
        return true;
    }
    void DocType(const char* name, const char* publicId, const char* systemId,
                 const char* local) override {
        Add("doctype", name);
        Add("public", publicId ? publicId : "(null)");
        Add("system", systemId ? systemId : "(null)");
        Add("local", local);
    }
    const void* OpenNode(const char* name) override {
        Add("open", name);
        return mSkip != 0 && name[0] == mSkip ? nullptr : this;
    }
    void Attribute(const char* name, const char* value) override {
        Add("attribute", name);
        Add("value", value);
    }
    void Data(const char* text) override { Add("data", text); }
    void CloseNode(const void* token) override {
        FUZZ_CHECK(token == this, "CloseNode got a token OpenNode did not give");
        Add("close", "");
    }

private:
    void Add(const char* what, const char* text) {
        events += what;
        events += '\x01';
        events += text;
        events += '\x02';
    }
    char mSkip;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char skip = static_cast<char>(data[0]);
    CXMLMemoryReadStream in(data + 1, size - 1);
    Recorder fast(skip);
    std::string fastError;
    bool fastOk = true;
    try {
        fast.FastParse(&in);
    } catch (const std::exception& e) {
        fastOk = false;
        fastError = e.what();
    }
    if (skip != 0) return 0;

    CXMLMemoryReadStream again(data + 1, size - 1);
    Recorder full(0);
    bool fullOk = true;
    try {
        full.Parse(&again);
    } catch (const std::exception&) {
        fullOk = false;
    }
    if (fastOk) {
        FUZZ_CHECK(fullOk, "FastParse accepts what Parse refuses");
        FUZZ_CHECK(fast.events == full.events, "FastParse and Parse report different events");
    } else if (fullOk) {
        FUZZ_CHECK(fastError == "Only comments and processing instructions accepted here",
                   "FastParse refuses what Parse accepts: %s", fastError.c_str());
        FUZZ_CHECK(full.events.compare(0, fast.events.size(), fast.events) == 0,
                   "FastParse and Parse report different events before the refusal");
    }
    return 0;
}

// Documents read from memory (a buffer of a given size, a NUL-terminated
// string) and written into a string.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XMLTestSupport.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

using namespace KorvelXML;
using xmltest::ErrorOf;

namespace {

// The document read from an exactly sized heap copy of `bytes`, so that a
// read past the end is caught by the address checker, written back.
std::string FromBuffer(const std::string& bytes) {
    std::vector<char> exact(bytes.begin(), bytes.end());
    CXMLTreeReader reader;
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(exact.data(), exact.size()));
    return tree->WriteToString();
}

std::string FromString(const char* text) {
    CXMLTreeReader reader;
    std::unique_ptr<XCXMLTree> tree(reader.ReadTreeFromString(text));
    return tree->WriteToString();
}

}  // namespace

TEST(XMLMemory, BufferAndStringReadTheSameDocument) {
    // Longer than one block of the parser, so the reader asks again.
    std::string text = "<?xml version=\"1.0\"?>\n<r a='1'>\n";
    for (int i = 0; i < 200; ++i)
        text += "  <item n=\"" + std::to_string(i) + "\">x &amp; y</item>\n";
    text += "  <!--end-->\n</r>\n";
    const std::string written = FromBuffer(text);
    EXPECT_EQ(FromString(text.c_str()), written);
    EXPECT_TRUE(
        written.starts_with("<?xml version=\"1.0\"?>\n<r a=\"1\">\n\t<item n=\"0\">x &amp; y"))
        << written;
    EXPECT_NE(written.find("<item n=\"199\">x &amp; y</item>\n\t<!--end-->\n</r>\n"),
              std::string::npos);
    // What is written reads back to the same text.
    EXPECT_EQ(FromBuffer(written), written);
}

TEST(XMLMemory, MalformedOrEmptyInputGivesTheParsersError) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "XML file must begin with <"},
        {"   \n", "XML file must begin with <"},
        {"x<a/>", "XML file must begin with <"},
        {"<?xml version='1.0'?>", "XML root must begin with '<'"},
        {"<a b=c/>", "Attribute value must begin with ''' or '\"'."},
        {"<a>&nope;</a>", "Unrecognized entity"},
        {"<a><!-- open", "Missing comment closing '-->'"},
        {"<a>text", "exception"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { (void)FromBuffer(c.text); }), c.error) << c.text;
        EXPECT_EQ(ErrorOf([&] { (void)FromString(c.text.c_str()); }), c.error) << c.text;
    }
    // No bytes at all is an empty document, also without a buffer.
    CXMLTreeReader reader;
    EXPECT_EQ(ErrorOf([&] { (void)reader.ReadTree(nullptr, 0); }), "XML file must begin with <");
    // A missing buffer or string is a caller's fault, not an empty document.
    EXPECT_NE(ErrorOf([&] { (void)reader.ReadTree(nullptr, 4); }), "no exception");
    EXPECT_NE(ErrorOf([&] { (void)reader.ReadTreeFromString(nullptr); }), "no exception");
    // The reader goes on after a failure.
    EXPECT_EQ(FromString("<ok/>"), "<ok/>\n");
}

// A buffer's NUL bytes are part of the document (texts of the model end at
// them); a string ends at its first NUL.
TEST(XMLMemory, EmbeddedNulBytes) {
    const std::string document("<r><a/><!--\0--><b k='v\0w'/></r>\0trailing", 41);
    EXPECT_EQ(FromBuffer(document), "<r>\n\t<a/>\n\t<!---->\n\t<b k=\"v\"/>\n</r>\n");
    EXPECT_EQ(ErrorOf([&] { (void)FromString(document.c_str()); }),
              "Missing comment closing '-->'");
    // The stream hands out every byte, the NUL ones too, and no more.
    CXMLMemoryReadStream in(document.data(), document.size());
    char block[64] = {};
    EXPECT_EQ(in.Read(block, 12), 12u);
    EXPECT_EQ(std::string(block, 12), std::string("<r><a/><!--\0", 12));
    EXPECT_EQ(in.Remaining(), document.size() - 12);
    EXPECT_EQ(in.Read(block, sizeof block), document.size() - 12);
    EXPECT_EQ(in.Read(block, sizeof block), 0u);
}

TEST(XMLMemory, StreamsOverStringsAndIntoAString) {
    // A temporary string is kept by the stream.
    CXMLMemoryReadStream kept(std::string("<k>v</k>"));
    CXMLTreeReader reader;
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(&kept));
    EXPECT_EQ(tree->WriteToString(), "<k>v</k>\n");

    // An element alone, written into a string; Take empties the stream.
    XIXMLElement* k = tree->GetRoot()->FindFirstElement();
    k->AddAttribute(tree->GetKey("q"), "a\"b");
    CXMLStringWriteStream out;
    k->Write(&out);
    EXPECT_EQ(out.Text(), "<k q=\"a&quot;b\">v</k>");
    EXPECT_EQ(out.Take(), "<k q=\"a&quot;b\">v</k>");
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(out.Write("", 0), 0u);

    // An empty tree writes only its closing line feed.
    XCXMLTree empty;
    EXPECT_EQ(empty.WriteToString(), "\n");
}

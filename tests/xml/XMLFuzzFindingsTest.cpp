// Documents that the fuzz targets of the XML library found faults with.
#include <gtest/gtest.h>

#include <string>

#include "XMLTestSupport.h"
#include "xml/XCXMLTree.h"

using xmltest::Reformat;

namespace {

// A document type literal read from between single quotes may hold a double
// quote; written back between double quotes it ended early, and the written
// document no longer read.
TEST(XMLFuzzFindings, WritesADocumentTypeLiteralHoldingADoubleQuoteSoItReadsBack) {
    const std::string document = "<!DOCTYPE d PUBLIC 'a\"b' 'c'><d/>";
    const std::string written = Reformat(document);
    EXPECT_EQ("<!DOCTYPE d PUBLIC 'a\"b' \"c\" []>\n<d/>\n", written);
    EXPECT_EQ(written, Reformat(written));
    EXPECT_EQ("<!DOCTYPE d SYSTEM 'x\"' []>\n<d/>\n", Reformat("<!DOCTYPE d SYSTEM 'x\"'><d/>"));
    // Literals without a double quote keep the double quotes.
    EXPECT_EQ("<!DOCTYPE d SYSTEM \"x'\" []>\n<d/>\n", Reformat("<!DOCTYPE d SYSTEM \"x'\"><d/>"));
}

// A CDATA section before the root element reads as text of the document;
// written as plain text it made the document unreadable ("XML root must begin
// with '<'"). Such text is written back as CDATA; a "]]>", which no section
// read can hold, is split across two sections.
TEST(XMLFuzzFindings, WritesTextOutsideTheRootElementAsCDataSoItReadsBack) {
    const std::string written = Reformat("<!DOCTYPE d []><![CDATA[a<&]]> <d>b</d>");
    EXPECT_EQ("<!DOCTYPE d []><![CDATA[a<&]]><d>b</d>\n", written);
    EXPECT_EQ(written, Reformat(written));

    KorvelXML::XCXMLTree tree;
    tree.GetRoot()->AddData("x]]>y");
    xmltest::StringWriteStream out;
    tree.Write(&out);
    EXPECT_EQ("<![CDATA[x]]]]><![CDATA[>y]]>\n", out.text);
}

}  // namespace

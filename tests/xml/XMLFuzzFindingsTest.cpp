// Documents that the fuzz targets of the XML library found faults with.
#include <gtest/gtest.h>

#include <string>

#include "XMLTestSupport.h"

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

}  // namespace

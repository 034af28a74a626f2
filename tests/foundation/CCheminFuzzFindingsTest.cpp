// Inputs that the fuzz target of the "file://" addresses (CChemin, qrx_path)
// found faults with.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/CChemin.h"
#include "foundation/qrx_path.h"

using Korvel::CChemin;

namespace {

// "%00" decoded into the path put a zero byte in it: file operations then
// acted on "/tmp/f:it", and the address written back no longer read the same.
TEST(CCheminFuzzFindings, RefusesAnAddressWhoseEscapeIsAZeroByte) {
    const std::string found = "file:///tmp/f:it%00a/a%\xff\xff\xff\xff\xff\xff\xff";
    for (const std::string& url :
         {found, std::string("file:///x%00"), std::string("file://%00?a=b")}) {
        try {
            CChemin path(CChemin::kURL, url.c_str());
            ADD_FAILURE() << "no error for " << url << ", read as " << path.str();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("URL invalid", e.what());
        }
    }
    CChemin kept("/kept");
    EXPECT_THROW(kept.PrendsURL("file:///x%00y"), std::invalid_argument);
    EXPECT_EQ("/kept", kept.str());
    EXPECT_EQ("/x\x01y", CChemin(CChemin::kURL, "file:///x%01y").str());
}

// The same escape put a zero byte in a qrx_path: opening "/,\0:..." opened "/,".
TEST(CCheminFuzzFindings, QrxPathRefusesAnAddressWhoseEscapeIsAZeroByte) {
    const char found[] = "file:///,%00:\xf5\xf5\xf5\xf5\xf5\xf5\xf5u";
    EXPECT_EQ("", QRX::qrx_path(QRX::qrx_path::url, found).get());
    EXPECT_EQ("", QRX::qrx_path(QRX::qrx_path::url, "file:///tmp/x%00.tga").get());
    EXPECT_EQ("/tmp/x\x01.tga", QRX::qrx_path(QRX::qrx_path::url, "file:///tmp/x%01.tga").get());
}

}  // namespace

// The platform string object and its bridge to std::string.
#include <gtest/gtest.h>

#include "platform/PlatformString.h"

TEST(PlatformString, BridgeGivesTextAndReleasesOnlyWhenAsked) {
    EXPECT_EQ(Korvel::CFStringToSTDString(nullptr, Korvel::kReleaseString), "NULL");

    platform::StringRef s = platform::String::create("caf\xC3\xA9 longer than nothing");
    s->retain();
    EXPECT_EQ(Korvel::CFStringToSTDString(s, Korvel::kKeepString),
              "caf\xC3\xA9 longer than nothing");
    EXPECT_EQ(s->retainCount(), 2);
    EXPECT_EQ(Korvel::CFStringToSTDString(s, Korvel::kReleaseString),
              "caf\xC3\xA9 longer than nothing");
    EXPECT_EQ(s->retainCount(), 1);
    s->release();  // the last reference: freed (the leak checker sees it)

    const std::string big(5000, 'x');  // no length limit: the text is never cut or dropped
    EXPECT_EQ(Korvel::CFStringToSTDString(platform::String::create(big), Korvel::kReleaseString),
              big);
}

// The machine report: its layout with a fake platform, the Linux sources on
// this machine, and the failure paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/XCReporter.h"
#include "platform/ui/Screen.h"
#include "sysinfo/MCSystemInfo.h"

using Korvel::XCReporter;
using Korvel::XIReporter;
using Korvel::XStPushReporter;

namespace {

// A platform whose every answer is set by the test.
class FakeSystemInfo : public XCSystemInfo {
public:
    // kLinux makes the report start with "Linux - Debian 12".
    unsigned os = kLinux;
    std::string osText = "Debian 12";
    // Appears in the report with an "Mo" suffix; 0 removes the free-memory line altogether.
    unsigned long long available = 3;
    // Two module lines that follow the total-memory label, with an extra newline after them in the
    // report.
    std::string memoryLines = "\tSize: 8 GB\n\tSize: 8 GB\n";
    std::string disk;
    sVideoInfo video;
    // False leaves the caller's sVideoInfo untouched, so the values the base class prepared
    // ("unknown", 0) are what the report shows.
    bool videoFilled = true;

protected:
    // The text pointer may be null, and is written only when it is given.
    unsigned Plateform_GetOperatingSystem(std::string* text) override {
        if (text) *text = osText;
        return os;
    }
    unsigned long long Plateform_GetFreeAvailableMemory(std::string* text) override {
        if (text) *text = std::to_string(available);
        return available;
    }
    unsigned long long Plateform_GetFreeVirtualMemory(std::string* text) override {
        if (text) *text = "20";
        return 20;
    }
    unsigned long long Plateform_GetTotalPhysicalMemory(std::string* text) override {
        // Appends instead of assigning, so the lines follow whatever the caller already put in the
        // text.
        if (text) *text += memoryLines;
        return 16384;
    }
    unsigned long long Plateform_GetFreeMemoryForRendering() override { return 1; }
    // Returns a copy of *info whether or not it was filled.
    sVideoInfo Plateform_GetVideoInfo(sVideoInfo* info, bool) override {
        if (videoFilled) *info = video;
        return *info;
    }
    void Plateform_GetAllVideoInfo(std::vector<sVideoInfo>& adapters) override {
        adapters.push_back(video);
    }
    void Plateform_GetCentralProcessingUnit(std::string* text) override { *text = "Cpu 3.00 GHz"; }
    int Plateform_GetFreeDiskSpace(std::string* text) override {
        *text += disk;
        return 0;
    }
    void Plateform_CountCentralProcessingUnits(std::string* text) override { *text = "8"; }
    void Plateform_GetComputerName(std::string& name) override { name = "host"; }
    void Plateform_GetLocalIP(std::string& address) override { address = "10.0.0.2"; }
    void Plateform_GetSystemDefaultLanguage(std::string& language) override { language = "fr"; }
};

// Stores each message as "kind:text" so a test can compare whole lines.
class RecordingReporter : public XIReporter {
public:
    void Message(EMsgType kind, const char* text) override {
        lines.push_back(std::to_string(kind) + ":" + text);
    }
    std::vector<std::string> lines;
};

}  // namespace

// The expected text pins exact padding for each label; note that the disk label is padded less
// than the others.
TEST(SystemInfoReport, EveryLineInItsLayout) {
    FakeSystemInfo info;
    info.disk = "\tFilesystem 1K-blocks\n\t/dev/sda1 100\n";
    info.video.cardName = "Card";
    info.video.screenWidth = 1920;
    info.video.screenHeight = 1080;
    info.video.colorDepth = 24;
    EXPECT_EQ(info.GetSystemInfoStamp(),
              " -  OS detected :               Linux - Debian 12\n"
              " -  Number of Processor :       8\n"
              " -  Central processor name :    Cpu 3.00 GHz\n"
              " -  Total Physical Memory :     \n\tSize: 8 GB\n\tSize: 8 GB\n\n"
              " -  Free available Memory :     3 Mo\n"
              " -  Free Virtual Memory :       20 Mo\n"
              " -  Free disk space :       \tFilesystem 1K-blocks\n\t/dev/sda1 100\n\n"
              " -  Name of the graphic card :  Card\n"
              " -  Screen resolution (X*Y) :   1920 x 1080\n"
              " -  Screen color depth :        24\n");
}

// With an unknown system the name on both sides of " - " is empty, and without video data the card
// reads "unknown" and the colour-depth line is left out.
TEST(SystemInfoReport, ConditionalLinesAndUnparsedResolution) {
    FakeSystemInfo info;
    info.os = XCSystemInfo::kUnknownOS;
    info.available = 0;  // no free-memory line
    info.videoFilled = false;
    const std::string report = info.GetSystemInfoStamp();
    EXPECT_NE(report.find(" -  OS detected :                - \n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Free available"), std::string::npos);
    EXPECT_NE(report.find(" -  Free disk space :       \n"), std::string::npos);  // empty df
    EXPECT_NE(report.find(" -  Name of the graphic card :  unknown\n -  Screen "),
              std::string::npos);
    EXPECT_EQ(report.find("color depth"), std::string::npos);

    info.videoFilled = true;
    info.video.cardName = "C";
    // With a width but no height, the report prints resolutionText after " -  Screen " instead of
    // "W x H".
    info.video.screenWidth = 1280;  // height unknown: the raw text instead
    info.video.resolutionText = "Resolution: odd\n";
    EXPECT_NE(info.GetSystemInfoStamp().find(" -  Screen Resolution: odd\n"), std::string::npos);
}

// Codes checked here: 21 gives Windows with version 8.1, 1 gives Mac OS, 0 returns false and
// leaves the output unchanged, and 24 has an empty name.
TEST(SystemInfoReport, OperatingSystemNamesAndFamilies) {
    FakeSystemInfo info;
    std::string family, version, full, name;
    EXPECT_TRUE(info.GetOperatingSystemShortNamesAndVersion(family, version, full));
    EXPECT_EQ(family, "Linux");
    EXPECT_EQ(full, "Debian 12");
    EXPECT_TRUE(info.GetOperatingSystemName(name));
    EXPECT_EQ(name, "Linux");
    info.os = 21;
    EXPECT_TRUE(info.GetOperatingSystemShortNamesAndVersion(family, version, full));
    EXPECT_EQ(family, "Windows");
    EXPECT_EQ(version, "8.1");
    info.os = 1;
    EXPECT_TRUE(info.GetOperatingSystemShortNamesAndVersion(family, version, full));
    EXPECT_EQ(family, "Mac OS");
    info.os = 0;
    name = "kept";
    EXPECT_FALSE(info.GetOperatingSystemName(name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(info.GetOperatingSystemVersion(name));
    EXPECT_EQ(XCSystemInfo::OperatingSystemName(22), "Windows10");
    EXPECT_EQ(XCSystemInfo::OperatingSystemShortName(4), "Server 2003");
    EXPECT_EQ(XCSystemInfo::OperatingSystemName(24), "");
}

// GetVideoInfo resets the fields before asking the platform, so stale values such as "old" and 5
// do not survive when the platform fills nothing.
TEST(SystemInfoReport, GetVideoInfoPreparesUnknownValues) {
    FakeSystemInfo info;
    info.videoFilled = false;
    XCSystemInfo::sVideoInfo video;
    video.cardName = "old";
    video.vramMB = 5;
    info.GetVideoInfo(video, false);
    EXPECT_EQ(video.cardName, "unknown");
    EXPECT_EQ(video.driverVersion, "unknown");
    EXPECT_EQ(video.vramMB, 0);
}

// Asserts at the start that no instance is registered, so it depends on earlier tests having
// destroyed theirs. The first object built registers itself, a later Set call does not replace it,
// and destroying it clears the registration.
TEST(SystemInfoInstance, FirstObjectRegistersAndLaterOnesDoNot) {
    ASSERT_EQ(XCSystemInfo::GetSystemInfoInstance(), nullptr);
    {
        FakeSystemInfo first;
        FakeSystemInfo second;
        EXPECT_EQ(XCSystemInfo::GetSystemInfoInstance(), &first);
        XCSystemInfo::SetSystemInfoInstance(&second);
        EXPECT_EQ(XCSystemInfo::GetSystemInfoInstance(), &first);
    }
    EXPECT_EQ(XCSystemInfo::GetSystemInfoInstance(), nullptr);
}

namespace {
// The Linux half with its sources replaced.
class ControlledLinuxInfo : public MCSystemInfo {
public:
    // 16 << 30 bytes is 17179869184, that is 16384 MiB.
    unsigned long long memory = 16ull << 30;
    int processorResult = 0;
    // Calls one of the members made public below through a member pointer, with a fresh string,
    // and returns what it wrote.
    std::string text(unsigned long long (MCSystemInfo::*op)(std::string*)) {
        std::string t;
        (this->*op)(&t);
        return t;
    }
    using MCSystemInfo::Plateform_CountCentralProcessingUnits;
    using MCSystemInfo::Plateform_GetFreeAvailableMemory;
    using MCSystemInfo::Plateform_GetTotalPhysicalMemory;

protected:
    unsigned long long QueryPhysicalMemory() override { return memory; }
    // A nonzero processorResult simulates a failed query; zero falls through to the real one.
    int QueryAvailableProcessors(int& count) override {
        if (processorResult != 0) return processorResult;
        return MCSystemInfo::QueryAvailableProcessors(count);
    }
    // No module lines, so the total-memory text holds only the size line built from `memory`.
    std::string MemoryModuleLines() override { return {}; }
};
}  // namespace

TEST(LinuxSystemInfo, SixteenGibibytesLeaveTwelveThousandMegabytesAvailable) {
    ControlledLinuxInfo info;
    // With 16384 MiB in total, the expected available amount is 12288, three quarters of it.
    EXPECT_EQ(info.text(&ControlledLinuxInfo::Plateform_GetFreeAvailableMemory), "12288");
    EXPECT_EQ(info.text(&ControlledLinuxInfo::Plateform_GetTotalPhysicalMemory),
              "\tSize: 16384 MB\n");
}

TEST(LinuxSystemInfo, FailedProcessorCountWarnsAndCountsOne) {
    ControlledLinuxInfo info;
    info.processorResult = -1;
    RecordingReporter r;
    // While `scope` lives, messages go to r.
    XStPushReporter scope(&r, false);
    std::string count;
    // A failed query (-1) gives the count "1" and exactly one message of kind 1 with the code in
    // parentheses; the full report uses the same fallback.
    info.Plateform_CountCentralProcessingUnits(&count);
    EXPECT_EQ(count, "1");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "1:MCSystemInfo::Plateform_CountCentralProcessingUnits - Error (-1)");
    const std::string report = info.GetSystemInfoStamp();
    EXPECT_NE(report.find(" -  Number of Processor :       1\n"), std::string::npos);
}

TEST(LinuxSystemInfo, RealReportOnThisMachineIsPlausible) {
    XCSystemInfo* info = MCSystemInfo::Init();
    ASSERT_NE(info, nullptr);
    // Init hands back the same shared object on a second call; the test deletes it at the end.
    EXPECT_EQ(MCSystemInfo::Init(), info);
    const std::string report = info->GetSystemInfoStamp();
    EXPECT_EQ(report.rfind(" -  OS detected :               Linux - ", 0), 0u) << report;
    std::string count;
    info->CountCentralProcessingUnits(count);
    EXPECT_GE(std::stoi(count), 1);
    std::string memory;
    EXPECT_GT(info->GetTotalPhysicalMemory(memory), 0u);
    // The real disk text is expected to begin with a tab and a "Filesystem" header, which the fake
    // in the first test imitates.
    EXPECT_NE(report.find(" -  Free disk space :       \tFilesystem"), std::string::npos) << report;
    std::string host, address, language;
    info->GetLocalComputerName(host);
    info->GetLocalIP(address);
    info->GetSystemDefaultLanguage(language);
    EXPECT_FALSE(host.empty());
    EXPECT_FALSE(address.empty());
    EXPECT_FALSE(language.empty());
    delete info;
}

TEST(LinuxSystemInfo, ScreenComesFromTheDisplayInPixels) {
    std::vector<std::unique_ptr<platform::Screen>> screens;
    // A 1280x800 screen at scale 2.0 is expected in the report as 2560x1600 device pixels.
    screens.push_back(std::make_unique<platform::Screen>(platform::Rect(0, 0, 1280, 800),
                                                         platform::Rect(0, 0, 1280, 775), 2.0, 24));
    platform::Screen::setScreens(std::move(screens));
    ControlledLinuxInfo info;
    const std::string report = info.GetSystemInfoStamp();
    // The screens are reset before the expectations, so a failure cannot leave the fake screen in
    // place for later tests.
    platform::Screen::setScreens({});
    EXPECT_NE(report.find(" -  Screen resolution (X*Y) :   2560 x 1600\n"
                          " -  Screen color depth :        24\n"),
              std::string::npos)
        << report;
}

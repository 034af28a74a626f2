#include "sysinfo/XCSystemInfo.h"

namespace {

struct OsName {
    const char* name;
    const char* shortName;
};

// Indexed by the operating-system id.
const OsName kOsNames[] = {
    {"UnknownOS", "UnknownOS"},
    {"MacOSX", "MacOSX"},
    {"MacOSClassic", "MacOSClassic"},
    {"WindowsWIN32S", "WIN32S"},
    {"WindowsServer2003", "Server 2003"},
    {"WindowsServer2003R2", "Server 2003R2"},
    {"WindowsHomeServer", "Home Server"},
    {"WindowsServer2008", "Server 2008"},
    {"WindowsServer2008R2", "Server 2008R2"},
    {"WindowsServer2012", "Server 2012"},
    {"WindowsServer2012R2", "Server 2012R2"},
    {"Windows95", "95"},
    {"Windows98", "98"},
    {"WindowsME", "ME"},
    {"WindowsNT", "NT"},
    {"Windows2000", "2000"},
    {"WindowsXP", "XP"},
    {"WindowsXP64", "XP64"},
    {"WindowsVISTA", "VISTA"},
    {"Windows7", "7"},
    {"Windows8", "8"},
    {"Windows8.1", "8.1"},
    {"Windows10", "10"},
    {"Linux", "Linux"},
};

}  // namespace

XCSystemInfo* XCSystemInfo::sInstance = nullptr;

XCSystemInfo::XCSystemInfo() {
    if (!sInstance) sInstance = this;
}

XCSystemInfo::~XCSystemInfo() {
    if (sInstance == this) sInstance = nullptr;
}

XCSystemInfo* XCSystemInfo::GetSystemInfoInstance() {
    return sInstance;
}

void XCSystemInfo::SetSystemInfoInstance(XCSystemInfo* instance) {
    if (!sInstance) sInstance = instance;
}

std::string XCSystemInfo::OperatingSystemName(unsigned id) {
    return id < sizeof kOsNames / sizeof kOsNames[0] ? kOsNames[id].name : "";
}

std::string XCSystemInfo::OperatingSystemShortName(unsigned id) {
    return id < sizeof kOsNames / sizeof kOsNames[0] ? kOsNames[id].shortName : "";
}

void XCSystemInfo::Plateform_GetSimpleVersion(std::string& version) {
    version.clear();
}

unsigned XCSystemInfo::GetOperatingSystem(std::string& text) {
    text.clear();
    return Plateform_GetOperatingSystem(&text);
}

bool XCSystemInfo::GetOperatingSystemName(std::string& name) {
    std::string text;
    const unsigned id = Plateform_GetOperatingSystem(&text);
    if (id == kUnknownOS) return false;
    name = OperatingSystemName(id);
    return true;
}

bool XCSystemInfo::GetOperatingSystemVersion(std::string& version) {
    version.clear();
    return Plateform_GetOperatingSystem(&version) != kUnknownOS;
}

bool XCSystemInfo::GetOperatingSystemShortNamesAndVersion(std::string& family, std::string& version,
                                                          std::string& full) {
    full.clear();
    const unsigned id = Plateform_GetOperatingSystem(&full);
    if (id == kUnknownOS) return false;
    if (id == kMacOSX || id == kMacOSClassic) {
        family = "Mac OS";
        Plateform_GetSimpleVersion(version);
    } else if (id == kLinux) {
        family = "Linux";
        Plateform_GetSimpleVersion(version);
    } else {
        family = "Windows";
        version = OperatingSystemShortName(id);
    }
    return true;
}

unsigned long long XCSystemInfo::GetFreeAvailableMemory(std::string& text) {
    text.clear();
    return Plateform_GetFreeAvailableMemory(&text);
}

unsigned long long XCSystemInfo::GetTotalPhysicalMemory(std::string& text) {
    text.clear();
    return Plateform_GetTotalPhysicalMemory(&text);
}

unsigned long long XCSystemInfo::GetFreeVirtualMemory(std::string& text) {
    text.clear();
    return Plateform_GetFreeVirtualMemory(&text);
}

unsigned long long XCSystemInfo::GetFreeMemoryForRendering() {
    return Plateform_GetFreeMemoryForRendering();
}

void XCSystemInfo::GetSystemDefaultLanguage(std::string& language) {
    language.clear();
    Plateform_GetSystemDefaultLanguage(language);
}

void XCSystemInfo::GetCentralProcessingUnit(std::string& text) {
    text.clear();
    Plateform_GetCentralProcessingUnit(&text);
}

void XCSystemInfo::GetFreeDiskSpace(std::string& text) {
    text.clear();
    Plateform_GetFreeDiskSpace(&text);
}

void XCSystemInfo::CountCentralProcessingUnits(std::string& text) {
    text.clear();
    Plateform_CountCentralProcessingUnits(&text);
}

void XCSystemInfo::GetAllVideoInfo(std::vector<sVideoInfo>& adapters) {
    Plateform_GetAllVideoInfo(adapters);
}

void XCSystemInfo::GetLocalComputerName(std::string& name) {
    name.clear();
    Plateform_GetComputerName(name);
}

void XCSystemInfo::GetLocalIP(std::string& address) {
    address.clear();
    Plateform_GetLocalIP(address);
}

XCSystemInfo::sVideoInfo XCSystemInfo::GetVideoInfo(sVideoInfo& info, bool allScreens) {
    info.cardName = "unknown";
    info.driverVersion = "unknown";
    info.vramMB = 0;
    info.screenWidth = 0;
    info.screenHeight = 0;
    info.colorDepth = 0;
    return Plateform_GetVideoInfo(&info, allScreens);
}

std::string XCSystemInfo::GetSystemInfoStamp() {
    std::string report;
    std::string text;

    const unsigned id = Plateform_GetOperatingSystem(&text);
    std::string name;
    GetOperatingSystemName(name);
    report += " -  OS detected :               " + name + " - " +
              (id == kUnknownOS ? std::string() : text) + "\n";

    CountCentralProcessingUnits(text);
    report += " -  Number of Processor :       " + text + "\n";

    GetCentralProcessingUnit(text);
    report += " -  Central processor name :    " + text + "\n";

    GetTotalPhysicalMemory(text);
    report += " -  Total Physical Memory :     \n" + text + "\n";

    if (GetFreeAvailableMemory(text) != 0)
        report += " -  Free available Memory :     " + text + " Mo\n";

    GetFreeVirtualMemory(text);
    report += " -  Free Virtual Memory :       " + text + " Mo\n";

    GetFreeDiskSpace(text);
    report += " -  Free disk space :       " + text + "\n";

    sVideoInfo video;
    video.cardName = "unknown";
    video.driverVersion = "unknown";
    Plateform_GetVideoInfo(&video, false);
    report += " -  Name of the graphic card :  " + video.cardName + "\n";
    if (video.screenWidth != 0 && video.screenHeight != 0) {
        report += " -  Screen resolution (X*Y) :   " + std::to_string(video.screenWidth) + " x " +
                  std::to_string(video.screenHeight) + "\n";
    } else {
        report += " -  Screen " + video.resolutionText;
    }
    if (video.colorDepth != 0)
        report += " -  Screen color depth :        " + std::to_string(video.colorDepth) + "\n";
    return report;
}

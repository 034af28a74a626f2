// The machine report written into the log at every start: operating system,
// processors, memory, free disk space, graphics card and screen. The concrete
// half supplies each measurement; every call measures again. One process-wide
// instance, registered by the first object made; measurements may run on any
// thread.
#pragma once

#include <string>
#include <vector>

class XCSystemInfo {
public:
    // Operating-system identifiers; 23 is Linux.
    enum : unsigned { kUnknownOS = 0, kMacOSX = 1, kMacOSClassic = 2, kLinux = 23 };

    struct sVideoInfo {
        std::string cardName;
        std::string driverVersion;
        int vramMB = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        std::string resolutionText;
        int colorDepth = 0;
    };

    XCSystemInfo();
    virtual ~XCSystemInfo();
    XCSystemInfo(const XCSystemInfo&) = delete;
    XCSystemInfo& operator=(const XCSystemInfo&) = delete;

    static XCSystemInfo* GetSystemInfoInstance();
    // Sets the instance only while there is none.
    static void SetSystemInfoInstance(XCSystemInfo* instance);

    // The report, line by line in its fixed layout.
    std::string GetSystemInfoStamp();

    unsigned GetOperatingSystem(std::string& text);
    bool GetOperatingSystemName(std::string& name);
    bool GetOperatingSystemVersion(std::string& version);
    bool GetOperatingSystemShortNamesAndVersion(std::string& family, std::string& version,
                                                std::string& full);
    unsigned long long GetFreeAvailableMemory(std::string& text);
    unsigned long long GetTotalPhysicalMemory(std::string& text);
    unsigned long long GetFreeVirtualMemory(std::string& text);
    unsigned long long GetFreeMemoryForRendering();
    void GetSystemDefaultLanguage(std::string& language);
    void GetCentralProcessingUnit(std::string& text);
    void GetFreeDiskSpace(std::string& text);
    void CountCentralProcessingUnits(std::string& text);
    void GetAllVideoInfo(std::vector<sVideoInfo>& adapters);
    void GetLocalComputerName(std::string& name);
    void GetLocalIP(std::string& address);
    // Prepares "unknown" texts and zero numbers, then asks the platform.
    sVideoInfo GetVideoInfo(sVideoInfo& info, bool allScreens);

    // Name and short name of an operating-system id; empty above the table.
    static std::string OperatingSystemName(unsigned id);
    static std::string OperatingSystemShortName(unsigned id);

protected:
    virtual unsigned Plateform_GetOperatingSystem(std::string* text) = 0;
    virtual unsigned long long Plateform_GetFreeAvailableMemory(std::string* text) = 0;
    virtual unsigned long long Plateform_GetFreeVirtualMemory(std::string* text) = 0;
    virtual unsigned long long Plateform_GetTotalPhysicalMemory(std::string* text) = 0;
    virtual unsigned long long Plateform_GetFreeMemoryForRendering() = 0;
    virtual sVideoInfo Plateform_GetVideoInfo(sVideoInfo* info, bool allScreens) = 0;
    virtual void Plateform_GetAllVideoInfo(std::vector<sVideoInfo>& adapters) = 0;
    virtual void Plateform_GetCentralProcessingUnit(std::string* text) = 0;
    virtual int Plateform_GetFreeDiskSpace(std::string* text) = 0;
    virtual void Plateform_CountCentralProcessingUnits(std::string* text) = 0;
    virtual void Plateform_GetComputerName(std::string& name) = 0;
    virtual void Plateform_GetLocalIP(std::string& address) = 0;
    virtual void Plateform_GetSystemDefaultLanguage(std::string& language) = 0;
    virtual void Plateform_GetSimpleVersion(std::string& version);

private:
    static XCSystemInfo* sInstance;
};

// The machine report written into the log at every start: operating system,
// processors, memory, free disk space, graphics card and screen. The concrete
// half supplies each measurement; every call measures again. One process-wide
// instance, registered by the first object made; measurements may run on any
// thread.
#pragma once

#include <string>
#include <vector>

/// The machine report written into the log at start: operating system,
/// processors, memory, free disk space, graphics card and screen. A
/// platform half (MCSystemInfo on Linux) supplies each measurement; every
/// call measures again. One process-wide instance; measurements may run on
/// any thread. The getters empty their text arguments before filling them.
class XCSystemInfo {
public:
    /// Operating-system identifiers; 23 is Linux.
    enum : unsigned { kUnknownOS = 0, kMacOSX = 1, kMacOSClassic = 2, kLinux = 23 };

    /// A graphics adapter and its screen.
    struct sVideoInfo {
        /// The adapter's name.
        std::string cardName;
        /// Its driver's version.
        std::string driverVersion;
        /// Its video memory in MiB (0 when unknown).
        int vramMB = 0;
        ///@{
        /// The screen's size in pixels (0 when unknown).
        int screenWidth = 0;
        int screenHeight = 0;
        ///@}
        /// The screen's size as text.
        std::string resolutionText;
        /// Bits per pixel of the screen (0 when unknown).
        int colorDepth = 0;
    };

    /// Registers the object as the instance when there is none.
    XCSystemInfo();
    /// Unregisters the object when it is the instance.
    virtual ~XCSystemInfo();
    XCSystemInfo(const XCSystemInfo&) = delete;
    XCSystemInfo& operator=(const XCSystemInfo&) = delete;

    /// The process-wide instance, or null before one is made.
    static XCSystemInfo* GetSystemInfoInstance();
    /// Sets the instance only while there is none.
    static void SetSystemInfoInstance(XCSystemInfo* instance);

    /// The report, line by line in its fixed layout.
    std::string GetSystemInfoStamp();

    /// The operating system's identifier (kLinux, ...); `text` gets its
    /// version text.
    unsigned GetOperatingSystem(std::string& text);
    /// The operating system's name; false when it is unknown.
    bool GetOperatingSystemName(std::string& name);
    /// The operating system's version text; false when it is unknown.
    bool GetOperatingSystemVersion(std::string& version);
    /// The system's family, its version and the full text; false when it is
    /// unknown.
    bool GetOperatingSystemShortNamesAndVersion(std::string& family, std::string& version,
                                                std::string& full);
    ///@{
    /// A memory figure in bytes, also written as text into `text`.
    unsigned long long GetFreeAvailableMemory(std::string& text);
    unsigned long long GetTotalPhysicalMemory(std::string& text);
    unsigned long long GetFreeVirtualMemory(std::string& text);
    ///@}
    /// The memory a render may use, in bytes.
    unsigned long long GetFreeMemoryForRendering();
    /// The system's default language code.
    void GetSystemDefaultLanguage(std::string& language);
    /// The processor's description.
    void GetCentralProcessingUnit(std::string& text);
    /// The free space of the mounted disks, as text.
    void GetFreeDiskSpace(std::string& text);
    /// The number of processors, as text.
    void CountCentralProcessingUnits(std::string& text);
    /// Appends every graphics adapter found.
    void GetAllVideoInfo(std::vector<sVideoInfo>& adapters);
    /// The machine's name.
    void GetLocalComputerName(std::string& name);
    /// The machine's IPv4 address in dotted form.
    void GetLocalIP(std::string& address);
    /// Prepares "unknown" texts and zero numbers, then asks the platform.
    sVideoInfo GetVideoInfo(sVideoInfo& info, bool allScreens);

    ///@{
    /// Name and short name of an operating-system id; empty above the table.
    static std::string OperatingSystemName(unsigned id);
    static std::string OperatingSystemShortName(unsigned id);
    ///@}

protected:
    ///@{
    /// Each measures one item for the public getter of the same name (the
    /// text arguments arrive empty); a source that is missing leaves the
    /// prepared values.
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
    ///@}

private:
    static XCSystemInfo* sInstance;
};

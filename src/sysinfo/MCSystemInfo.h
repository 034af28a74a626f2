// The Linux half of the machine report: each measurement from the system's
// own sources (/proc, /sys, os-release, the processor affinity, "df -k", the
// DRM devices, the display server through the platform layer). A source that
// is missing leaves the prepared values. Commands are bounded in time.
#pragma once

#include "sysinfo/XCSystemInfo.h"

/// The Linux half of the machine report: each measurement from the
/// system's own sources (/proc, /sys, os-release, "df -k", the DRM devices,
/// the display server through the platform layer). Commands are bounded in
/// time.
class MCSystemInfo : public XCSystemInfo {
public:
    /// The instance, made when none exists.
    static XCSystemInfo* Init();

protected:
    ///@{
    /// The measurements, from the sources named above.
    unsigned Plateform_GetOperatingSystem(std::string* text) override;
    unsigned long long Plateform_GetFreeAvailableMemory(std::string* text) override;
    unsigned long long Plateform_GetFreeVirtualMemory(std::string* text) override;
    unsigned long long Plateform_GetTotalPhysicalMemory(std::string* text) override;
    unsigned long long Plateform_GetFreeMemoryForRendering() override;
    sVideoInfo Plateform_GetVideoInfo(sVideoInfo* info, bool allScreens) override;
    void Plateform_GetAllVideoInfo(std::vector<sVideoInfo>& adapters) override;
    void Plateform_GetCentralProcessingUnit(std::string* text) override;
    int Plateform_GetFreeDiskSpace(std::string* text) override;
    void Plateform_CountCentralProcessingUnits(std::string* text) override;
    void Plateform_GetComputerName(std::string& name) override;
    void Plateform_GetLocalIP(std::string& address) override;
    void Plateform_GetSystemDefaultLanguage(std::string& language) override;
    void Plateform_GetSimpleVersion(std::string& version) override;
    ///@}

    /// Sources, each replaceable in tests.
    /// The processors this process may run on; 0 on success, else the failing call's result.
    virtual int QueryAvailableProcessors(int& count);
    /// Physical memory in bytes; 0 when unknown.
    virtual unsigned long long QueryPhysicalMemory();
    /// The output of a shell command, at most `limit` bytes.
    virtual std::string RunCommand(const char* command, size_t limit);
    /// The per-module memory size lines, when the system tells them.
    virtual std::string MemoryModuleLines();

private:
    std::vector<sVideoInfo> DrmAdapters();
};

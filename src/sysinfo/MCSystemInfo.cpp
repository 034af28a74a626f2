#include "sysinfo/MCSystemInfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/XCReporter.h"
#include "foundation/XCStringUtils.h"
#include "platform/Bundle.h"
#include "platform/ui/Screen.h"

using Korvel::XCReporter;

namespace {

// Commands that could block (a stale network mount for df) are cut off.
const char* const kTimeout = "timeout 5 ";

// The first line of a small system file, without its line end; empty when absent.
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A value of /etc/os-release (or /usr/lib/os-release), unquoted.
std::string osRelease(const std::string& key) {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        if (!in) continue;
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
            std::string value = line.substr(key.size() + 1);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        return {};
    }
    return {};
}

std::string kernelRelease() {
    struct utsname names;
    return uname(&names) == 0 ? names.release : "";
}

// A "key : value" field of /proc/cpuinfo, first occurrence.
std::string cpuInfoField(const std::string& key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (trim(line.substr(0, colon)) == key) return trim(line.substr(colon + 1));
    }
    return {};
}

unsigned long long pageBytes(long pagesName) {
    const long pages = sysconf(pagesName);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size);
}

unsigned long long toMB(unsigned long long bytes) {
    return bytes >> 20;
}

// The name a PCI vendor and device have in the system's id table, or empty.
std::string pciName(const std::string& vendor, const std::string& device) {
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
        std::ifstream in(path);
        if (!in) continue;
        std::string line, vendorName;
        bool inVendor = false;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] != '\t') {
                if (inVendor) break;  // the vendor's devices are over
                if (line.compare(0, 4, vendor) == 0 && line.size() > 6) {
                    inVendor = true;
                    vendorName = line.substr(6);
                }
            } else if (inVendor && line.size() > 7 && line[1] != '\t' &&
                       line.compare(1, 4, device) == 0) {
                return vendorName + " " + line.substr(7);
            }
        }
        return vendorName;
    }
    return {};
}

}  // namespace

XCSystemInfo* MCSystemInfo::Init() {
    if (!GetSystemInfoInstance()) new MCSystemInfo();  // registers itself; lives for the process
    return GetSystemInfoInstance();
}

unsigned MCSystemInfo::Plateform_GetOperatingSystem(std::string* text) {
    if (text) {
        std::string name = osRelease("PRETTY_NAME");
        if (name.empty()) name = "Linux";
        *text = name + ", kernel " + kernelRelease();
    }
    return kLinux;
}

void MCSystemInfo::Plateform_GetSimpleVersion(std::string& version) {
    version = osRelease("VERSION_ID");
    if (version.empty()) version = kernelRelease();
}

unsigned long long MCSystemInfo::QueryPhysicalMemory() {
    return pageBytes(_SC_PHYS_PAGES);
}

unsigned long long MCSystemInfo::Plateform_GetFreeAvailableMemory(std::string* text) {
    const unsigned long long mb = toMB(QueryPhysicalMemory() / 4 * 3);
    if (text) *text = std::to_string(mb);
    return mb;
}

unsigned long long MCSystemInfo::Plateform_GetFreeVirtualMemory(std::string* text) {
    const unsigned long long mb = toMB(pageBytes(_SC_AVPHYS_PAGES) + QueryPhysicalMemory() / 4 * 3);
    if (text) *text = std::to_string(mb);
    return mb;
}

std::string MCSystemInfo::MemoryModuleLines() {
    // Per-module sizes are only told to the administrator; others get the total.
    std::string lines;
    std::istringstream out(RunCommand("dmidecode -t 17 2>/dev/null", 64 * 1024));
    std::string line;
    while (std::getline(out, line)) {
        const std::string field = trim(line);
        if (field.compare(0, 6, "Size: ") == 0 && field.find("No Module") == std::string::npos)
            lines += line + "\n";
    }
    return lines;
}

unsigned long long MCSystemInfo::Plateform_GetTotalPhysicalMemory(std::string* text) {
    const unsigned long long mb = toMB(QueryPhysicalMemory());
    if (text) {
        std::string modules = MemoryModuleLines();
        if (modules.empty()) modules = "\tSize: " + std::to_string(mb) + " MB\n";
        *text += modules;
    }
    return mb;
}

unsigned long long MCSystemInfo::Plateform_GetFreeMemoryForRendering() {
    return toMB(pageBytes(_SC_AVPHYS_PAGES));
}

std::vector<XCSystemInfo::sVideoInfo> MCSystemInfo::DrmAdapters() {
    std::vector<sVideoInfo> adapters;
    DIR* drm = opendir("/sys/class/drm");
    if (!drm) return adapters;
    std::vector<std::string> cards;
    while (dirent* entry = readdir(drm)) {
        const std::string name = entry->d_name;
        // "card0", not the connectors "card0-HDMI-A-1".
        if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos)
            cards.push_back(name);
    }
    closedir(drm);
    std::sort(cards.begin(), cards.end());
    for (const std::string& card : cards) {
        const std::string device = "/sys/class/drm/" + card + "/device";
        sVideoInfo info;
        char target[512];
        const ssize_t n = readlink((device + "/driver").c_str(), target, sizeof target - 1);
        std::string driver;
        if (n > 0) {
            driver.assign(target, static_cast<size_t>(n));
            driver = driver.substr(driver.rfind('/') + 1);
        }
        std::string vendor = readFirstLine(device + "/vendor");
        std::string model = readFirstLine(device + "/device");
        if (vendor.compare(0, 2, "0x") == 0) vendor = vendor.substr(2);
        if (model.compare(0, 2, "0x") == 0) model = model.substr(2);
        info.cardName = vendor.empty() ? std::string() : pciName(vendor, model);
        if (info.cardName.empty()) {
            info.cardName = vendor.empty() ? driver : "PCI " + vendor + ":" + model;
            if (info.cardName.empty()) info.cardName = card;
        }
        std::string version =
            driver.empty() ? "" : readFirstLine("/sys/module/" + driver + "/version");
        if (version.empty()) version = "kernel " + kernelRelease();
        info.driverVersion = driver.empty() ? version : driver + " " + version;
        const std::string vram = readFirstLine(device + "/mem_info_vram_total");
        if (!vram.empty())
            info.vramMB = static_cast<int>(std::strtoull(vram.c_str(), nullptr, 10) >> 20);
        info.screenWidth = -1;
        info.screenHeight = -1;
        adapters.push_back(info);
    }
    return adapters;
}

XCSystemInfo::sVideoInfo MCSystemInfo::Plateform_GetVideoInfo(sVideoInfo* info, bool) {
    if (!info) return {};
    const std::vector<sVideoInfo> adapters = DrmAdapters();
    if (!adapters.empty()) {
        info->cardName = adapters.front().cardName;
        info->driverVersion = adapters.front().driverVersion;
        info->vramMB = adapters.front().vramMB;
    }
    // The first screen, as the display server describes it to the toolkit.
    const std::vector<platform::Screen*> screens = platform::Screen::screens();
    const platform::Screen* screen = screens.empty() ? nullptr : screens.front();
    if (screen && screen->frame().size.width > 0 && screen->frame().size.height > 0) {
        const double scale = screen->backingScaleFactor() > 0 ? screen->backingScaleFactor() : 1.0;
        info->screenWidth = static_cast<int>(screen->frame().size.width * scale + 0.5);
        info->screenHeight = static_cast<int>(screen->frame().size.height * scale + 0.5);
        info->colorDepth = screen->depth();
        info->resolutionText =
            std::to_string(info->screenWidth) + " x " + std::to_string(info->screenHeight);
    } else {
        info->resolutionText = "resolution unknown (no display)\n";
    }
    return *info;
}

void MCSystemInfo::Plateform_GetAllVideoInfo(std::vector<sVideoInfo>& adapters) {
    for (sVideoInfo& info : DrmAdapters())
        adapters.push_back(info);
}

void MCSystemInfo::Plateform_GetCentralProcessingUnit(std::string* text) {
    if (!text) return;
    std::string name = cpuInfoField("model name");
    if (name.empty()) name = cpuInfoField("Hardware");
    if (name.empty()) name = "unknown";
    std::string speed;
    const std::string maxKHz =
        readFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    double ghz = 0;
    if (!maxKHz.empty())
        ghz = std::strtod(maxKHz.c_str(), nullptr) / 1e6;
    else
        ghz = std::strtod(cpuInfoField("cpu MHz").c_str(), nullptr) / 1e3;
    if (ghz > 0) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%.2f GHz", ghz);
        speed = buffer;
    }
    *text = speed.empty() ? name : name + " " + speed;
}

std::string MCSystemInfo::RunCommand(const char* command, size_t limit) {
    const std::string line = std::string(kTimeout) + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[1024];
    size_t n;
    while (output.size() < limit && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, std::min(n, limit - output.size()));
    pclose(pipe);
    return output;
}

int MCSystemInfo::Plateform_GetFreeDiskSpace(std::string* text) {
    const std::string command = std::string(kTimeout) + "df -k";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        XCReporter::Warning("Plateform_GetFreeDiskSpace popen (errno=%d)", errno);
        return 0;
    }
    std::string output;
    const int error = Korvel::XCStringUtils::readString(pipe, &output);
    if (error != 0) XCReporter::Warning("Plateform_GetFreeDiskSpace (errno=%d)", error);
    if (pclose(pipe) == -1)
        XCReporter::Warning("Plateform_GetFreeDiskSpace pclose (errno=%d)", errno);
    if (text && !output.empty()) *text += Korvel::XCStringUtils::stringIndent(output, "\t");
    return 0;
}

int MCSystemInfo::QueryAvailableProcessors(int& count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int result = sched_getaffinity(0, sizeof set, &set);
    if (result != 0) return result;
    count = CPU_COUNT(&set);
    return 0;
}

void MCSystemInfo::Plateform_CountCentralProcessingUnits(std::string* text) {
    int count = 0;
    const int result = QueryAvailableProcessors(count);
    if (result != 0 || count <= 0) {
        XCReporter::Warning("MCSystemInfo::Plateform_CountCentralProcessingUnits - Error (%d)",
                            result);
        count = 1;
    }
    if (text) *text = std::to_string(count);
}

void MCSystemInfo::Plateform_GetComputerName(std::string& name) {
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0) name = host;
}

void MCSystemInfo::Plateform_GetLocalIP(std::string& address) {
    address = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            address = text;
            break;
        }
    }
    freeifaddrs(list);
}

void MCSystemInfo::Plateform_GetSystemDefaultLanguage(std::string& language) {
    const std::vector<std::string> languages = platform::environmentLanguages();
    language = languages.empty() ? "en" : languages.front();
}

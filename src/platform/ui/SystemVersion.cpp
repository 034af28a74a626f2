#include "platform/ui/SystemVersion.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}

std::optional<SystemVersion>& overrideSlot() {
    static std::optional<SystemVersion> v;
    return v;
}

}  // namespace

SystemVersion SystemVersion::current() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    return overrideSlot().value_or(SystemVersion{});
}

void SystemVersion::setOverride(const std::optional<SystemVersion>& version) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideSlot() = version;
}

ScopedSystemVersion::ScopedSystemVersion(const SystemVersion& version) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    mPrevious = overrideSlot();
    overrideSlot() = version;
}

ScopedSystemVersion::~ScopedSystemVersion() {
    SystemVersion::setOverride(mPrevious);
}

}  // namespace platform

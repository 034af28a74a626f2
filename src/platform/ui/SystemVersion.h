// The system version that gates written for the family's original platform
// ask for. This platform reports a current system, 10.16, which every gate of
// the 10.x line reads as new enough; tests may make it report another version.
// Plain value; current() and the override may be used from any thread.
#pragma once

#include <optional>

namespace platform {

struct SystemVersion {
    int majorVersion = 10;
    int minorVersion = 16;
    int patchVersion = 0;

    // The version in force: the test override when one is set.
    static SystemVersion current();
    // Replaces the reported version; none goes back to the current system.
    static void setOverride(const std::optional<SystemVersion>& version);

    // Whether this version is major.minor or later, comparing the major
    // number first (11.0 is later than 10.10).
    bool isAtLeast(int major, int minor) const {
        return majorVersion != major ? majorVersion > major : minorVersion >= minor;
    }

    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

// Makes the system report `version` while alive; the previous answer comes
// back after.
class ScopedSystemVersion {
public:
    explicit ScopedSystemVersion(const SystemVersion& version);
    ~ScopedSystemVersion();
    ScopedSystemVersion(const ScopedSystemVersion&) = delete;
    ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;

private:
    std::optional<SystemVersion> mPrevious;
};

}  // namespace platform

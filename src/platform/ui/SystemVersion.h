// The system version that version gates of older code ask for. This
// platform reports a current system, 10.16, which every gate of
// the 10.x line reads as new enough; tests may make it report another version.
// Plain value; current() and the override may be used from any thread.
#pragma once

#include <optional>

namespace platform {

/// A system version as version checks ask for it: major, minor and patch
/// numbers; a default-made value is the version this platform reports,
/// 10.16.0. Plain value; current() and the override may be used from any
/// thread.
struct SystemVersion {
    int majorVersion = 10;  ///< The major number.
    int minorVersion = 16;  ///< The minor number.
    int patchVersion = 0;   ///< The patch number.

    /// The version in force: the test override when one is set, else 10.16.0.
    static SystemVersion current();
    /// Replaces the reported version; none goes back to the current system.
    static void setOverride(const std::optional<SystemVersion>& version);

    /// Whether this version is major.minor or later, comparing the major
    /// number first (11.0 is later than 10.10); the patch number is ignored.
    bool isAtLeast(int major, int minor) const {
        return majorVersion != major ? majorVersion > major : minorVersion >= minor;
    }

    /// Equal when all three numbers are.
    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

/// Makes the system report `version` while alive; the previous answer comes
/// back after. Scopes nest; end them in the reverse order.
class ScopedSystemVersion {
public:
    /// Sets the override to `version`, remembering the one in force.
    explicit ScopedSystemVersion(const SystemVersion& version);
    /// Puts back the override that was in force (none, if there was none).
    ~ScopedSystemVersion();
    ScopedSystemVersion(const ScopedSystemVersion&) = delete;
    ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;

private:
    std::optional<SystemVersion> mPrevious;
};

}  // namespace platform

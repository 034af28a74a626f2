// Deletion guard embedded in long-lived objects: detects use after destruction
// and double deletion of its owner. Not thread-safe.
#pragma once

#include <cstdint>

namespace Korvel {

/// A deletion guard embedded in long-lived objects: it detects use after
/// destruction and double deletion of its owner. Owners call CheckMine() on
/// entry of their methods. Not thread-safe.
class XCMine {
public:
    /// The state of a living guard.
    static constexpr uint32_t kAlive = 0xC0DEA1FF;
    /// The state a guard leaves behind when it is destroyed.
    static constexpr uint32_t kDestroyed = 0xCACADEAD;

    /// A living guard.
    XCMine() : mState(kAlive) {}
    /// Marks the guard destroyed. A guard destroyed twice reports the error
    /// "XCMine::~XCMine - Double deletion detected" (any other damaged state:
    /// "XCMine::~XCMine - Invalid deletion detected") through XCReporter; it
    /// never raises.
    // Inline: every node of a document carries a guard. The guard's purpose
    // is to look at itself after its owner may have been destroyed, so the
    // sanitizer's dynamic-type check is off here.
    __attribute__((no_sanitize("vptr"))) virtual ~XCMine() {
        if (mState != kAlive) ReportBadDeletion(mState);
        mState = kDestroyed;
    }
    /// Returns at once while the guard lives. Raises std::runtime_error
    /// "XCMine::CheckMine - Owner object is destroyed (assertion failed)" when
    /// the owner is destroyed, or "XCMine::CheckMine - Invalide mine state
    /// (assertion failed)" when the guard is damaged.
    void CheckMine() const;

private:
    static void ReportBadDeletion(uint32_t state);

    // volatile: the destroyed value must reach memory even though the object ends.
    volatile uint32_t mState;
};

}  // namespace Korvel

// Deletion guard embedded in long-lived objects: detects use after destruction
// and double deletion of its owner. Not thread-safe.
#pragma once

#include <cstdint>

namespace Korvel {

class XCMine {
public:
    static constexpr uint32_t kAlive = 0xC0DEA1FF;
    static constexpr uint32_t kDestroyed = 0xCACADEAD;

    XCMine() : mState(kAlive) {}
    // Inline: every node of a document carries a guard. The guard's purpose
    // is to look at itself after its owner may have been destroyed, so the
    // sanitizer's dynamic-type check is off here.
    __attribute__((no_sanitize("vptr"))) virtual ~XCMine() {
        if (mState != kAlive) ReportBadDeletion(mState);
        mState = kDestroyed;
    }
    // Raises when the owner is destroyed or the guard is damaged.
    void CheckMine() const;

private:
    static void ReportBadDeletion(uint32_t state);

    // volatile: the destroyed value must reach memory even though the object ends.
    volatile uint32_t mState;
};

}  // namespace Korvel

// Deletion guard embedded in long-lived objects: detects use after destruction
// and double deletion of its owner. Not thread-safe.
#pragma once

#include <cstdint>

namespace Korvel {

class XCMine {
public:
    static constexpr uint32_t kAlive = 0xC0DEA1FF;
    static constexpr uint32_t kDestroyed = 0xCACADEAD;

    XCMine();
    virtual ~XCMine();
    // Raises when the owner is destroyed or the guard is damaged.
    void CheckMine() const;

private:
    // volatile: the destroyed value must reach memory even though the object ends.
    volatile uint32_t mState;
};

}  // namespace Korvel

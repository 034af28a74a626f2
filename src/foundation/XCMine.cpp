#include "foundation/XCMine.h"

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace Korvel {

XCMine::XCMine() : mState(kAlive) {}

// The guard's whole purpose is to look at itself after its owner may have been
// destroyed, so the sanitizer's dynamic-type check is off for these two.
__attribute__((no_sanitize("vptr"))) XCMine::~XCMine() {
    if (mState != kAlive) {
        XCReporter::Error(mState == kDestroyed ? "XCMine::~XCMine - Double deletion detected"
                                               : "XCMine::~XCMine - Invalid deletion detected");
    }
    mState = kDestroyed;
}

__attribute__((no_sanitize("vptr"))) void XCMine::CheckMine() const {
    if (mState == kAlive) return;  // the common case costs no call
    KvThrow::IfFalse(mState != kDestroyed, "XCMine::CheckMine - Owner object is destroyed");
    KvThrow::IfFalse(mState == kAlive, "XCMine::CheckMine - Invalide mine state");
}

}  // namespace Korvel

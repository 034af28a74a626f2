#include "foundation/XCMine.h"

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace Korvel {

XCMine::XCMine() : mState(kAlive) {}

XCMine::~XCMine() {
    if (mState != kAlive) {
        XCReporter::Error(mState == kDestroyed ? "XCMine::~XCMine - Double deletion detected"
                                               : "XCMine::~XCMine - Invalid deletion detected");
    }
    mState = kDestroyed;
}

void XCMine::CheckMine() const {
    KvThrow::IfFalse(mState != kDestroyed, "XCMine::CheckMine - Owner object is destroyed");
    KvThrow::IfFalse(mState == kAlive, "XCMine::CheckMine - Invalide mine state");
}

}  // namespace Korvel

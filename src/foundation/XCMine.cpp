#include "foundation/XCMine.h"

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace Korvel {

void XCMine::ReportBadDeletion(uint32_t state) {
    XCReporter::Error(state == kDestroyed ? "XCMine::~XCMine - Double deletion detected"
                                          : "XCMine::~XCMine - Invalid deletion detected");
}

// As the destructor, the check looks at a guard whose owner may be gone.
__attribute__((no_sanitize("vptr"))) void XCMine::CheckMine() const {
    if (mState == kAlive) return;  // the common case costs no call
    KvThrow::IfFalse(mState != kDestroyed, "XCMine::CheckMine - Owner object is destroyed");
    KvThrow::IfFalse(mState == kAlive, "XCMine::CheckMine - Invalide mine state");
}

}  // namespace Korvel

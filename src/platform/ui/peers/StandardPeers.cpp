#include "platform/ui/peers/StandardPeers.h"

namespace platform {

void registerStandardPeers() {
    registerButtonPeer();
    registerPopUpButtonPeer();
    registerProgressIndicatorPeer();
    registerScrollViewPeer();
    registerScrollerPeer();
    registerTextFieldPeer();
}

}  // namespace platform

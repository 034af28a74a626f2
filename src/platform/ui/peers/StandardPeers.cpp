#include "platform/ui/peers/StandardPeers.h"

namespace platform {

void registerStandardPeers() {
    registerButtonPeer();
    registerPictureViewPeer();
    registerPopUpButtonPeer();
    registerProgressIndicatorPeer();
    registerScrollViewPeer();
    registerScrollerPeer();
    registerSliderPeer();
    registerTextFieldPeer();
}

}  // namespace platform

#include "platform/ui/peers/StandardPeers.h"

namespace platform {

void registerStandardPeers() {
    registerScrollViewPeer();
    registerScrollerPeer();
}

}  // namespace platform

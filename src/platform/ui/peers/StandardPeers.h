// Private to the platform layer: the platform's own peers, one file each
// under peers/, registered in the open table of ViewPeer. A new control adds
// its file and one line to registerStandardPeers. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/ViewPeer.h"

namespace platform {

// Registers, for views of `ViewClass`, a `Peer` over a new `Widget` that
// shows the view.
template <class ViewClass, class Peer, class Widget>
void registerPeer() {
    ViewPeer::registerMaker(typeid(ViewClass), [](View& view) -> std::unique_ptr<ViewPeer> {
        auto& shown = static_cast<ViewClass&>(view);
        return std::make_unique<Peer>(shown, new Widget(&shown));
    });
}

// Registers every peer below; ViewPeer calls it once, before the first peer
// is made.
void registerStandardPeers();

void registerButtonPeer();
void registerPictureViewPeer();
void registerPopUpButtonPeer();
void registerProgressIndicatorPeer();
void registerScrollViewPeer();
void registerScrollerPeer();
void registerSliderPeer();
void registerTextFieldPeer();

}  // namespace platform

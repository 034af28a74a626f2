// Private to the platform layer: the platform's own peers, one file each
// under peers/, registered in the open table of ViewPeer. A new control adds
// its file and one line to registerStandardPeers. Main thread only.
#pragma once

namespace platform {

// Registers every peer below; ViewPeer calls it once, before the first peer
// is made.
void registerStandardPeers();

void registerButtonPeer();
void registerPopUpButtonPeer();
void registerProgressIndicatorPeer();
void registerScrollViewPeer();
void registerScrollerPeer();
void registerTextFieldPeer();

}  // namespace platform

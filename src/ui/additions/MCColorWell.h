// The control set's colour well that closes the shared colour panel when a
// click leaves it inactive. Main thread only.
#pragma once

#include "platform/controlset/BGHUDColorWell.h"

/// The control set's colour well that hides the shared colour panel when a
/// click leaves it inactive. Main thread only.
class MCColorWell : public platform::BGHUDColorWell {
public:
    using BGHUDColorWell::BGHUDColorWell;

    /// The control set's handling; then, when the well is no longer active
    /// and the shared colour panel is visible, the panel is hidden.
    void mouseDown(const platform::Event& event) override;
};

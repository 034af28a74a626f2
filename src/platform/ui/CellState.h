// The states of buttons, check boxes and menu items, as the platform numbers them.
#pragma once

namespace platform {

enum CellState : int {
    MixedState = -1,
    OffState = 0,
    OnState = 1,
};

}  // namespace platform

// The states of buttons, check boxes and menu items, as the platform numbers them.
#pragma once

namespace platform {

/// The state of a button, check box or menu item, numbered as the platform numbers it.
enum CellState : int {
    MixedState = -1,  ///< Mixed: a check box over a selection whose items differ.
    OffState = 0,     ///< Off (unchecked).
    OnState = 1,      ///< On (checked).
};

}  // namespace platform

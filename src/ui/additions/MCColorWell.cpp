#include "ui/additions/MCColorWell.h"

void MCColorWell::mouseDown(const platform::Event& event) {
    BGHUDColorWell::mouseDown(event);
    if (isActive() || !platform::ColorPanel::sharedExists()) return;
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    if (panel.isVisible()) panel.orderOut();
}

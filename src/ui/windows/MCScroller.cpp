#include "ui/windows/MCScroller.h"

double MCScroller::scrollerWidthForControlSize(int controlSize, platform::ScrollerStyle style) {
    return style == platform::ScrollerStyle::Overlay ? returnOverlayControlSize(controlSize)
                                                     : returnLegacyControlSize(controlSize);
}

double MCScroller::scrollerWidthForControlSize(int controlSize) {
    return returnLegacyControlSize(controlSize);
}

double MCScroller::returnLegacyControlSize(int controlSize) {
    return controlSize == platform::SmallControlSize || controlSize == platform::MiniControlSize
               ? 11
               : 15;
}

double MCScroller::returnOverlayControlSize(int controlSize) {
    return controlSize == platform::SmallControlSize || controlSize == platform::MiniControlSize
               ? 14
               : 16;
}

#include "ui/windows/MCPanelTitleBarBackgroundView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Window.h"

using platform::BezierPath;
using platform::Color;
using platform::Rect;

void MCPanelTitleBarBackgroundView::drawRect(const Rect&) {
    const Rect b = bounds();
    const double w = b.width(), h = b.height();
    // Rounded at the top only: the lower half is covered by a plain rectangle.
    BezierPath path = BezierPath::withRoundedRect(b, 4, 4);
    path.appendRect(Rect(b.x(), b.y(), w, h * 0.5));
    const bool key = window() && window()->isKeyWindow();
    const platform::Gradient gradient =
        key ? platform::Gradient(Color::deviceWhite(0.29), Color::deviceWhite(0.4))
            : platform::Gradient(Color::deviceWhite(0.34), Color::deviceWhite(0.45));
    gradient.drawInBezierPath(path, 90);

    BezierPath bottom;
    bottom.moveTo({0, 0.5});
    bottom.lineTo({w, 0.5});
    bottom.setLineWidth(1);
    Color::deviceWhite(0.15).setStroke();
    bottom.stroke();
}

// The background of a panel's own title bar: rounded top corners, a grey
// gradient that is darker while the panel is the key window, and a dark line
// along the bottom. Main thread only.
#pragma once

#include "platform/ui/View.h"

/// The background of a panel's own title bar. Main thread only.
class MCPanelTitleBarBackgroundView : public platform::View {
public:
    using platform::View::View;

    /// Rounded top corners, a grey gradient that is darker while the panel is
    /// the key window, and a dark line along the bottom.
    void drawRect(const platform::Rect& dirtyRect) override;
};

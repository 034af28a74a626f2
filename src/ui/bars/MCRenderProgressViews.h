// The small drawing views of the rendering progress display: a white dot
// filling its bounds, and a white link filling what is redrawn. Main thread
// only.
#pragma once

#include "platform/ui/View.h"

/// The rendering progress display's dot: a white oval filling its bounds.
/// Main thread only.
class MCRenderProgressIndicator : public platform::View {
public:
    using platform::View::View;

    /// The platform's content, then a white oval inscribed in the bounds.
    void drawRect(const platform::Rect& dirtyRect) override;
};

/// The rendering progress display's link: white over whatever is redrawn.
/// Main thread only.
class MCRenderProgressLinker : public platform::View {
public:
    using platform::View::View;

    /// The platform's content, then white over the area being redrawn.
    void drawRect(const platform::Rect& dirtyRect) override;
};

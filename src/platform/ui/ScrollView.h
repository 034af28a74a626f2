// A view that shows part of a larger document view through a clip view, with
// optional vertical and horizontal scrollers. Legacy scrollers take room
// beside the clip view; overlay scrollers lie over it. When the desktop's
// preferred scroller style changes, setScrollerStyle is called with it. The
// scroll view keeps its subviews alive. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Scroller.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    // The clip view that holds the document view.
    View* contentView() const { return mClip.get(); }
    View* documentView() const { return mDocument.get(); }
    void setDocumentView(std::shared_ptr<View> view);

    bool hasVerticalScroller() const { return mHasVertical; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return mHasHorizontal; }
    void setHasHorizontalScroller(bool has);
    // Hidden scrollers when the document fits.
    bool autohidesScrollers() const { return mAutohides; }
    void setAutohidesScrollers(bool autohides);

    Scroller* verticalScroller() const { return mVertical.get(); }
    Scroller* horizontalScroller() const { return mHorizontal.get(); }
    // Null is refused.
    void setVerticalScroller(std::shared_ptr<Scroller> scroller);
    void setHorizontalScroller(std::shared_ptr<Scroller> scroller);

    ScrollerKnobStyle scrollerKnobStyle() const { return mKnobStyle; }
    void setScrollerKnobStyle(ScrollerKnobStyle style);
    ScrollerStyle scrollerStyle() const { return mStyle; }
    // Gives both scrollers the style and lays the view out again.
    virtual void setScrollerStyle(ScrollerStyle style);

    // Places the clip view and the scrollers for the current settings.
    void tile();

private:
    void installScroller(std::shared_ptr<Scroller>& slot, std::shared_ptr<Scroller> scroller);

    std::shared_ptr<View> mClip;
    std::shared_ptr<View> mDocument;
    std::shared_ptr<Scroller> mVertical;
    std::shared_ptr<Scroller> mHorizontal;
    bool mHasVertical = false;
    bool mHasHorizontal = false;
    bool mAutohides = false;
    ScrollerKnobStyle mKnobStyle = ScrollerKnobStyle::Default;
    ScrollerStyle mStyle;
};

}  // namespace platform

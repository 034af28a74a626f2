// A view that shows part of a larger document view through a clip view, with
// optional vertical and horizontal scrollers. Legacy scrollers take room
// beside the clip view; overlay scrollers lie over it. When the desktop's
// preferred scroller style changes, setScrollerStyle is called with it. The
// scroll view keeps its subviews alive. It scrolls by the wheel and touchpad,
// by its scrollers and, as a keyboard stop or on the responder chain of its
// document, by the arrows, Page Up/Down, Home and End. Main thread only.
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

    // What is scrolled away: the visible part's offset from the document's
    // top left corner (x to the right, y downwards).
    Point scrollOffset() const { return mOffset; }
    // Scrolls to `offset`, kept inside the document; moves the document
    // view and the scrollers' knobs.
    void scrollTo(Point offset);
    void scrollBy(double dx, double dy) { scrollTo({mOffset.x + dx, mOffset.y + dy}); }
    // The largest offset: how much of the document does not fit.
    Point maxScrollOffset() const;
    // What one arrow key or wheel notch scrolls.
    static constexpr double kLineScroll = 16;
    // Follows a scroller the user moved.
    void scrollerMoved(const Scroller& scroller);

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override;
    void scrollWheel(const Event& event) override;

protected:
    std::unique_ptr<ViewPeer> makePeer() override;
    // The document keeps its top (and what is scrolled away) in place.
    void resizeSubviewsWithOldSize(Size oldSize) override;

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
    Point mOffset;
};

}  // namespace platform

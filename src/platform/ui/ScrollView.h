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

/// A view that shows part of a larger document view through a clip view,
/// with optional vertical and horizontal scrollers. Legacy scrollers take
/// room beside the clip view; overlay scrollers lie over it. The scroll view
/// starts with the desktop's preferred scroller style and follows it when it
/// changes, through setScrollerStyle(). It keeps its clip view, document view
/// and scrollers alive. It scrolls by the wheel and touchpad, by its
/// scrollers and, as a keyboard stop or on the responder chain of its
/// document, by the keys. Not flipped. Main thread only.
class ScrollView : public View {
public:
    /// A scroll view at `frame` with an empty clip view filling it, no document
    /// view, and both scrollers made but not shown.
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    /// The clip view that holds the document view. Owned by the scroll view.
    View* contentView() const { return mClip.get(); }
    /// The scrolled view, or null. Held by the scroll view.
    View* documentView() const { return mDocument.get(); }
    /// Replaces the document view (the old one leaves the clip view; null: none)
    /// and lays the scroll view out again, keeping the offset where it can.
    void setDocumentView(std::shared_ptr<View> view);

    /// Whether the vertical scroller is asked for; false unless set. Setting
    /// it lays the view out again.
    ///@{
    bool hasVerticalScroller() const { return mHasVertical; }
    void setHasVerticalScroller(bool has);
    ///@}
    /// Whether the horizontal scroller is asked for; false unless set. Setting
    /// it lays the view out again.
    ///@{
    bool hasHorizontalScroller() const { return mHasHorizontal; }
    void setHasHorizontalScroller(bool has);
    ///@}
    /// Whether a scroller that is asked for hides while the document fits that
    /// way; false unless set. Setting it lays the view out again.
    ///@{
    bool autohidesScrollers() const { return mAutohides; }
    void setAutohidesScrollers(bool autohides);
    ///@}

    /// The scrollers; never null, also while not shown. Held by the scroll view.
    ///@{
    Scroller* verticalScroller() const { return mVertical.get(); }
    Scroller* horizontalScroller() const { return mHorizontal.get(); }
    ///@}
    /// Replaces a scroller; the new one takes the scroll view's scroller and
    /// knob styles, and the view is laid out again. Null is refused.
    ///@{
    void setVerticalScroller(std::shared_ptr<Scroller> scroller);
    void setHorizontalScroller(std::shared_ptr<Scroller> scroller);
    ///@}

    /// The knob style of both scrollers; ScrollerKnobStyle::Default unless set.
    ///@{
    ScrollerKnobStyle scrollerKnobStyle() const { return mKnobStyle; }
    void setScrollerKnobStyle(ScrollerKnobStyle style);
    ///@}
    /// The scroller style: legacy or overlay.
    ScrollerStyle scrollerStyle() const { return mStyle; }
    /// Gives both scrollers the style and lays the view out again. Called with
    /// the desktop's new preferred style whenever it changes.
    virtual void setScrollerStyle(ScrollerStyle style);

    /// Places the clip view and the scrollers for the current settings and
    /// keeps the offset inside the document. The scroll view calls it after
    /// its own changes; call it after changing the document view's size.
    void tile();

    /// What is scrolled away: the visible part's offset from the document's
    /// top left corner (x to the right, y downwards).
    Point scrollOffset() const { return mOffset; }
    /// Scrolls to `offset`, kept between 0 and maxScrollOffset() (a coordinate
    /// that is not a number counts as 0); moves the document view and the
    /// scrollers' knobs.
    void scrollTo(Point offset);
    /// Scrolls by (dx, dy), as scrollTo() does.
    void scrollBy(double dx, double dy) { scrollTo({mOffset.x + dx, mOffset.y + dy}); }
    /// The largest offset: how much of the document does not fit in the clip
    /// view; (0, 0) without a document view.
    Point maxScrollOffset() const;
    /// What one arrow key or wheel line scrolls.
    static constexpr double kLineScroll = 16;
    /// Follows a scroller the user moved (its knob position); nothing for a
    /// scroller that is not one of this view's.
    void scrollerMoved(const Scroller& scroller);

    /// True: the scroll view is a keyboard stop.
    bool acceptsFirstResponder() const override { return true; }
    /// With no modifier but Shift: the arrows scroll a line, Page Up and Page Down a
    /// page (the clip view's height less a line), Home and End to the top and
    /// bottom. Other keys go up the responder chain.
    void keyDown(const Event& event) override;
    /// Scrolls by the event's deltas: kLineScroll a line, a touchpad's pixels
    /// as they come. Never passed on.
    void scrollWheel(const Event& event) override;

protected:
    /// The toolkit's scroll area, whose viewport holds the widgets of the clip
    /// view and the scrollers.
    std::unique_ptr<ViewPeer> makePeer() override;
    /// The document keeps its top (and what is scrolled away) in place.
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

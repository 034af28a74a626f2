// A rectangle of a window that draws itself and takes mouse events: frame in
// its superview's coordinates, bounds, flipping, subviews (a view keeps its
// subviews alive; a subview knows its superview without owning it), alpha,
// tool tip, needs-display state and tracking areas. Drawing goes through the
// current graphics context. In a window on screen every view has a toolkit
// widget (its peer, a child of its superview's) that the view keeps in step
// with its frame and state. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Object.h"

namespace platform {

class ViewPeer;
class Window;

/// A rectangle of a window that draws itself and takes mouse and key events.
/// Its frame is in its superview's coordinates; a view keeps its subviews
/// alive (they are held by `std::shared_ptr`) and knows its superview and
/// window without owning them. While its window is on screen each view is
/// shown by a toolkit widget of its own, kept in step with its frame and
/// state; without a toolkit the view works as a model. Main thread only.
class View : public Object, public std::enable_shared_from_this<View> {
public:
    /// Autoresizing bits, as the platform numbers them: which margins and
    /// extents of a subview follow a change of its superview's size.
    enum Autoresizing : unsigned {
        NotSizable = 0,      ///< Keeps its frame.
        MinXMargin = 1,      ///< The left margin is flexible.
        WidthSizable = 2,    ///< The width is flexible.
        MaxXMargin = 4,      ///< The right margin is flexible.
        MinYMargin = 8,      ///< The margin at the origin side (bottom; top when flipped).
        HeightSizable = 16,  ///< The height is flexible.
        MaxYMargin = 32,     ///< The margin away from the origin side.
    };
    /// Where addSubview(std::shared_ptr<View>, Order, const View*) puts a view.
    enum class Order {
        Below,  ///< Under the reference view (drawn before it).
        Above   ///< Over the reference view (drawn after it).
    };

    /// A visible view with no superview and no window, at `frame`.
    explicit View(const Rect& frame = {});
    /// Destroys the view's widget; subviews that live on elsewhere forget it
    /// and its window.
    ~View() override;

    /// The frame, in the superview's coordinates.
    Rect frame() const { return mFrame; }
    /// Moves and sizes the view; nothing happens when the frame stays the same.
    /// A new size lays out the subviews by their autoresizing bits; in a window
    /// the tracking areas are updated, and the view is marked for drawing.
    void setFrame(const Rect& frame);
    /// As setFrame(), keeping the size.
    void setFrameOrigin(Point origin);
    /// As setFrame(), keeping the origin.
    void setFrameSize(Size size);
    /// (0, 0) and the frame's size: the view's own coordinates.
    Rect bounds() const { return Rect(Point{}, mFrame.size); }
    /// Flipped views have their origin at the top left, y growing downwards.
    /// False here; subclasses answer true to flip.
    virtual bool isFlipped() const { return false; }

    /// The view this one is a subview of, or null. Not owned.
    View* superview() const { return mSuperview; }
    /// The subviews, back to front (the last one is drawn on top).
    const std::vector<std::shared_ptr<View>>& subviews() const { return mSubviews; }
    /// Adds `view` on top of the other subviews; a view that has a superview
    /// leaves it first. Null, this view or one of its ancestors is ignored.
    /// The view joins this view's window and is marked for drawing.
    void addSubview(std::shared_ptr<View> view);
    /// Adds `view` just above or below `relativeTo` (a subview), or above or
    /// below all subviews when `relativeTo` is null or not a subview. Refuses
    /// the same views as addSubview(std::shared_ptr<View>).
    void addSubview(std::shared_ptr<View> view, Order order, const View* relativeTo);
    /// Leaves the superview and its window; nothing without a superview. The
    /// view is destroyed here unless someone else holds it.
    void removeFromSuperview();
    /// Whether `view` is this view or one of its ancestors.
    bool isDescendantOf(const View* view) const;
    /// The window the view is in, or null. Not owned.
    Window* window() const { return mWindow; }

    /// The opacity, from 0 (transparent) to 1.
    double alphaValue() const { return mAlpha; }
    /// Sets the opacity, clamped to 0..1, and marks the view for drawing.
    void setAlphaValue(double alpha);
    /// Whether the view is hidden (its subviews are then not shown either).
    bool isHidden() const { return mHidden; }
    /// Hides or shows the view; a hidden view neither draws nor takes the mouse.
    void setHidden(bool hidden);
    /// The tool tip; empty: none.
    const std::string& toolTip() const { return mToolTip; }
    /// Sets the tool tip through the application's tool-tip replacement, if
    /// any (see setToolTipReplacement()); a replacement that answers nothing
    /// leaves the current tool tip.
    virtual void setToolTip(std::string_view toolTip);
    /// Clears the tool tip.
    virtual void removeAllToolTips() {
        mToolTip.clear();
        peerStateChanged();
    }
    /// The name assistive technologies give the view's widget; empty: the
    /// toolkit's own (a button's title, a label's text).
    const std::string& accessibilityLabel() const { return mAccessibilityLabel; }
    /// Sets the name for assistive technologies; empty restores the toolkit's.
    void setAccessibilityLabel(std::string_view label);

    /// Whether the view asked for a layer of its own. Only recorded: drawing
    /// is the same either way.
    ///@{
    bool wantsLayer() const { return mWantsLayer; }
    void setWantsLayer(bool wants) { mWantsLayer = wants; }
    ///@}
    /// The Autoresizing bits (or-ed) the superview lays this view out by;
    /// NotSizable unless set.
    ///@{
    unsigned autoresizingMask() const { return mAutoresizing; }
    void setAutoresizingMask(unsigned mask) { mAutoresizing = mask; }
    ///@}

    /// Whether the view waits to be drawn; true for a new view.
    bool needsDisplay() const { return mNeedsDisplay; }
    /// Marks the view for drawing (true) or clears the mark (false); a
    /// realised window repaints a marked view soon after.
    void setNeedsDisplay(bool needs);

    /// The tracking areas added to the view, oldest first.
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return mTracking; }
    /// Adds `area` (its rectangle in this view's coordinates); null is ignored.
    /// The view shares ownership of the area.
    void addTrackingArea(std::shared_ptr<TrackingArea> area);
    /// Removes `area`; nothing when it is not one of the view's.
    void removeTrackingArea(const TrackingArea* area);
    /// Called when the view's frame or window changes; views that track the
    /// mouse rebuild their areas here. Does nothing here.
    virtual void updateTrackingAreas() {}

    /// The left mouse button went down over the view. The base handling runs
    /// the application's mouse-down replacement, if any (see
    /// setMouseDownReplacement()), and does nothing else.
    virtual void mouseDown(const Event& event);
    /// The left mouse button went up; nothing here.
    virtual void mouseUp(const Event&) {}
    /// The right mouse button went down; handled as mouseDown() is here.
    virtual void rightMouseDown(const Event& event);
    /// The mouse entered, left or moved in a tracking area the view owns;
    /// nothing here.
    ///@{
    virtual void mouseEntered(const Event&) {}
    virtual void mouseExited(const Event&) {}
    virtual void mouseMoved(const Event&) {}
    ///@}
    /// A key went down while the view is the first responder. A key the view
    /// does not take goes up the responder chain: to the superview, and from
    /// the frame view to the window.
    virtual void keyDown(const Event& event);
    /// A scroll-wheel or touchpad scroll over the view; one the view does not
    /// take goes to the superview.
    virtual void scrollWheel(const Event& event);
    /// Whether the view takes the keyboard focus (on screen: a Tab stop).
    /// False here.
    virtual bool acceptsFirstResponder() const { return false; }
    /// Asked when the view is to become the window's first responder; false
    /// refuses. True here.
    virtual bool becomeFirstResponder() { return true; }
    /// Asked when the view is to stop being the first responder; false
    /// refuses. True here.
    virtual bool resignFirstResponder() { return true; }
    /// Whether a click on the view may drag its window. True here.
    virtual bool mouseDownCanMoveWindow() const { return true; }

    /// Maps this view's coordinates onto its superview's (the window's base
    /// coordinates for a view without superview), flipping y when the two
    /// differ in flipping.
    AffineTransform transformToSuperview() const;
    /// Maps this view's coordinates onto the window's base coordinates.
    AffineTransform transformToWindow() const;
    /// `point` in the coordinates of `view` converted to this view's; `view`
    /// null stands for the window's base coordinates.
    Point convertPointFromView(Point point, const View* view) const;
    /// `point` in this view's coordinates converted to those of `view`;
    /// `view` null stands for the window's base coordinates.
    Point convertPointToView(Point point, const View* view) const;
    /// The deepest shown view under `point` (in the superview's coordinates),
    /// this one included, the topmost subview first; null when the point is
    /// outside or the view is hidden. Edges count as for Rect::containsPoint().
    View* hitTest(Point point);

    /// Draws the view's own content into the current graphics context, whose
    /// coordinates are the view's; `dirtyRect` (in the same coordinates) is
    /// the part to draw. Draws nothing here.
    virtual void drawRect(const Rect& dirtyRect);
    /// Draws the view and then its subviews into `context`, whose coordinates
    /// are this view's, clipped to the bounds and with the views' alpha
    /// applied; `context` is the current context meanwhile. Clears the
    /// needs-display marks; a hidden view draws nothing.
    void displayInContext(GraphicsContext& context);
    /// The view and its subviews drawn into a new transparent image the size
    /// of its bounds (rounded up); the image is empty unless both sides are
    /// above 0 and at most 32767.
    PixelImage renderToImage();

    /// The peer (the toolkit widget) showing this view while its window is on
    /// screen, or null. Owned by the view.
    ViewPeer* peer() const { return mPeer.get(); }

protected:
    /// Lays the subviews out by their autoresizing bits after the view's size
    /// changed from `oldSize`: each dimension's change is shared equally
    /// between its flexible margins and extent; sizes stop at 0.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    /// Called after the view entered or left a window (window() tells which).
    /// Does nothing here.
    virtual void viewDidMoveToWindow() {}
    /// Makes the toolkit widget that shows this view: a plain widget that
    /// draws the view here; controls the toolkit has override it to use the
    /// toolkit's own control.
    virtual std::unique_ptr<ViewPeer> makePeer();
    /// Brings the widget in line with what the view shows (title, state,
    /// text); nothing without a widget. Subclasses call it after a change.
    void peerStateChanged();

private:
    friend class ViewPeer;
    friend class Window;
    void setWindow(Window* window);
    void addSubviewAt(std::shared_ptr<View> view, size_t index);

    Rect mFrame;
    View* mSuperview = nullptr;
    Window* mWindow = nullptr;
    std::vector<std::shared_ptr<View>> mSubviews;
    std::vector<std::shared_ptr<TrackingArea>> mTracking;
    std::string mToolTip;
    std::string mAccessibilityLabel;
    double mAlpha = 1.0;
    bool mHidden = false;
    bool mWantsLayer = false;
    bool mNeedsDisplay = true;
    unsigned mAutoresizing = NotSizable;
    std::unique_ptr<ViewPeer> mPeer;
};

}  // namespace platform

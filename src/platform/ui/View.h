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

class View : public Object, public std::enable_shared_from_this<View> {
public:
    // Autoresizing bits, as the platform numbers them.
    enum Autoresizing : unsigned {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
    };
    enum class Order { Below, Above };

    explicit View(const Rect& frame = {});
    ~View() override;

    Rect frame() const { return mFrame; }
    // A new size lays out the subviews by their autoresizing bits and, in a
    // window, updates the tracking areas.
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    void setFrameSize(Size size);
    // (0, 0) and the frame's size.
    Rect bounds() const { return Rect(Point{}, mFrame.size); }
    // Flipped views have their origin at the top left, y growing downwards.
    virtual bool isFlipped() const { return false; }

    View* superview() const { return mSuperview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return mSubviews; }
    // Adds on top of the other subviews; a view that has a superview leaves
    // it first. Null, this view or one of its ancestors is refused.
    void addSubview(std::shared_ptr<View> view);
    // Adds above or below `relativeTo` (a subview), or above or below all
    // subviews when `relativeTo` is null or not a subview.
    void addSubview(std::shared_ptr<View> view, Order order, const View* relativeTo);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // The window the view is in, or null.
    Window* window() const { return mWindow; }

    double alphaValue() const { return mAlpha; }
    void setAlphaValue(double alpha);
    bool isHidden() const { return mHidden; }
    void setHidden(bool hidden);
    const std::string& toolTip() const { return mToolTip; }
    // Goes through the application's tool-tip replacement, if any.
    virtual void setToolTip(std::string_view toolTip);
    virtual void removeAllToolTips() {
        mToolTip.clear();
        peerStateChanged();
    }
    // What assistive technology calls the view (an image's description); a
    // view that only draws and has one is shown to it as a picture.
    const std::string& accessibilityLabel() const { return mAccessibilityLabel; }
    void setAccessibilityLabel(std::string_view label) {
        mAccessibilityLabel = std::string(label);
        peerStateChanged();
    }
    bool wantsLayer() const { return mWantsLayer; }
    void setWantsLayer(bool wants) { mWantsLayer = wants; }
    unsigned autoresizingMask() const { return mAutoresizing; }
    void setAutoresizingMask(unsigned mask) { mAutoresizing = mask; }

    bool needsDisplay() const { return mNeedsDisplay; }
    // Marks the view for drawing; a realised window repaints it soon after.
    void setNeedsDisplay(bool needs);

    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return mTracking; }
    void addTrackingArea(std::shared_ptr<TrackingArea> area);
    void removeTrackingArea(const TrackingArea* area);
    // Called when the view's geometry or window changes; views that track
    // the mouse rebuild their areas here.
    virtual void updateTrackingAreas() {}

    // The base handling runs the application's mouse-down replacement, if any.
    virtual void mouseDown(const Event& event);
    virtual void mouseUp(const Event&) {}
    virtual void rightMouseDown(const Event& event);
    virtual void mouseEntered(const Event&) {}
    virtual void mouseExited(const Event&) {}
    virtual void mouseMoved(const Event&) {}
    // A key the view does not take goes up the responder chain: the
    // superview, and from the frame view to the window.
    virtual void keyDown(const Event& event);
    // A scroll the view does not take goes to the superview.
    virtual void scrollWheel(const Event& event);
    // Whether the view takes the keyboard focus (on screen: a Tab stop).
    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    // Whether a click on the view may drag its window.
    virtual bool mouseDownCanMoveWindow() const { return true; }

    // Maps this view's coordinates onto its superview's (the window's base
    // coordinates for a view without superview).
    AffineTransform transformToSuperview() const;
    AffineTransform transformToWindow() const;
    // `view` null stands for the window's base coordinates.
    Point convertPointFromView(Point point, const View* view) const;
    Point convertPointToView(Point point, const View* view) const;
    // The deepest visible view under `point` (in the superview's
    // coordinates), this one included; null when outside.
    View* hitTest(Point point);

    // Draws the view's own content; `dirtyRect` is in its coordinates.
    virtual void drawRect(const Rect& dirtyRect);
    // Draws the view and its subviews into `context`, whose coordinates are
    // this view's; clears the needs-display marks.
    void displayInContext(GraphicsContext& context);
    // The view and its subviews drawn into a new image the size of its bounds.
    PixelImage renderToImage();

    // The toolkit widget showing this view while its window is on screen, or null.
    ViewPeer* peer() const { return mPeer.get(); }

protected:
    // Lays the subviews out by their autoresizing bits after the view's size
    // changed from `oldSize`.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    // Called after the view entered or left a window.
    virtual void viewDidMoveToWindow() {}
    // Makes the toolkit widget that shows this view: a plain widget that
    // draws the view, or the toolkit's own control for the controls it has.
    virtual std::unique_ptr<ViewPeer> makePeer();
    // Brings the peer in line with what the view shows (title, state, text).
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

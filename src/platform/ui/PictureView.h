// A view that shows one picture at a zoom the user chooses: fitted to the
// view (the default; never enlarged), at any zoom about a point, panned by
// dragging, by scrollers, by the arrows and the wheel, with a checkerboard
// under transparent pixels. It reports the picture pixel under the pointer
// and the files dropped on it. The picture is shared and never changed here.
// Coordinates are the view's own, origin at the top left. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

namespace platform {

/// A view that shows one picture at a zoom the user chooses: fitted to the
/// view (the default; never enlarged), or at any zoom about a point; panned
/// by dragging, by scrollers, by the arrow keys and the wheel; with a
/// checkerboard under transparent pixels. It reports the picture pixel under
/// the pointer and the files dropped on it. The picture is shared and never
/// changed here. Flipped: coordinates are the view's own, origin at the top
/// left. Main thread only.
class PictureView : public View {
public:
    /// Zoom bounds: a picture is never drawn smaller than 1/64 or larger than
    /// 64 times.
    ///@{
    static constexpr double kMinZoom = 1.0 / 64;
    static constexpr double kMaxZoom = 64;
    ///@}
    /// One zoom step (zoomIn(), zoomOut(), a wheel notch with Ctrl): a quarter
    /// of a doubling.
    static constexpr double kZoomStep = 1.189207115002721;
    /// What an arrow key pans, in view pixels.
    static constexpr double kArrowPan = 48;

    /// A pixel of the picture: column and row from its top left corner.
    struct PixelPoint {
        int x = 0;  ///< Column, from the left.
        int y = 0;  ///< Row, from the top.
    };

    /// An empty view at `frame`, fitting, drawing the checkerboard.
    explicit PictureView(const Rect& frame = {});
    ~PictureView() override;

    /// True: the origin is at the top left.
    bool isFlipped() const override { return true; }

    /// The picture shown, or null. Shared; never changed here.
    const std::shared_ptr<const PixelImage>& picture() const { return mPicture; }
    /// Shows `picture` (null: nothing). The zoom and the panning stay when the
    /// new picture has the size of the old one (a reload, a new exposure);
    /// otherwise the view fits the new picture when fitting, else keeps its
    /// zoom and shows the picture's top left.
    void setPicture(std::shared_ptr<const PixelImage> picture);

    /// A stand-in for part of the picture while a new version of it is made
    /// (an HDR picture's new exposure): `pixels` covers the picture's `region`
    /// (in picture pixels, at any scale of its own) and is drawn over it. The
    /// next setPicture() or a null `pixels` ends it.
    void setStandIn(std::shared_ptr<const PixelImage> pixels, const Rect& region);
    /// The stand-in drawn over part of the picture, or null.
    const std::shared_ptr<const PixelImage>& standIn() const { return mStandIn; }
    /// The part of the picture, in picture pixels, that the stand-in covers.
    const Rect& standInRegion() const { return mStandInRegion; }

    /// Screen pixels per picture pixel. When fitting: the largest zoom that
    /// shows the whole picture in visibleSize(), at most 1 and at least
    /// kMinZoom (1 without a picture).
    double zoom() const;
    /// Whether the view fits the picture to its size.
    bool fitsView() const { return mFit; }
    /// Fits the picture to the view again, and keeps fitting as the view
    /// changes size.
    void fitToView();
    /// Sets the zoom (clamped to kMinZoom..kMaxZoom) keeping the picture point
    /// under `anchor` (view coordinates) where it is; the visible part's
    /// centre without an anchor. Ends fitting. A zoom that is not above 0
    /// (or not a number) is ignored.
    void setZoom(double zoom, std::optional<Point> anchor = std::nullopt);
    /// One kZoomStep larger or smaller, as setZoom() does.
    ///@{
    void zoomIn(std::optional<Point> anchor = std::nullopt) { setZoom(zoom() * kZoomStep, anchor); }
    void zoomOut(std::optional<Point> anchor = std::nullopt) {
        setZoom(zoom() / kZoomStep, anchor);
    }
    ///@}
    /// One screen pixel per picture pixel, as setZoom() does.
    void actualSize(std::optional<Point> anchor = std::nullopt) { setZoom(1, anchor); }

    /// The size of the part of the view that shows the picture (the view less
    /// its scrollers on screen); the bounds' size until setVisibleSize() is
    /// called.
    Size visibleSize() const;
    /// Set by the view's widget when its scrollers take room; the panning is
    /// kept within the new limits.
    void setVisibleSize(Size size);
    /// The picture's size at the current zoom, rounded to whole pixels;
    /// (0, 0) without a picture.
    Size zoomedSize() const;
    /// What is panned away: the visible part's offset from the zoomed
    /// picture's top left corner, in whole view pixels.
    Point scrollOffset() const { return mOffset; }
    /// The largest scrollOffset(): how far the zoomed picture exceeds the
    /// visible part, or 0.
    Point maxScrollOffset() const;
    /// Pans to `offset`, rounded to whole pixels and kept between 0 and
    /// maxScrollOffset().
    void scrollTo(Point offset);
    /// Pans by (dx, dy) view pixels, as scrollTo() does.
    void scrollBy(double dx, double dy) { scrollTo({mOffset.x + dx, mOffset.y + dy}); }
    /// Where the picture's top left corner lies in the view: centred (on
    /// whole pixels) along a side where the zoomed picture is smaller than the
    /// visible part, moved by the panning otherwise.
    Point pictureOrigin() const;
    /// The picture pixel shown at `point` of the view, or none outside the
    /// picture (or without one).
    std::optional<PixelPoint> pixelAt(Point point) const;

    /// Whether a checkerboard is drawn under the picture (to show transparent
    /// pixels); true unless set.
    ///@{
    bool drawsCheckerboard() const { return mCheckerboard; }
    void setDrawsCheckerboard(bool draws);
    ///@}

    /// Told the picture pixel under the pointer (none: it left the view or the
    /// picture).
    using PointerHandler = std::function<void(std::optional<PixelPoint>)>;
    /// Sets the pointer handler (empty: none).
    void setPointerHandler(PointerHandler handler) { mPointerHandler = std::move(handler); }
    /// Called by the view's widget when the pointer moved to `point` (view
    /// coordinates) or, with none, left the view; tells the pointer handler.
    void pointerMoved(std::optional<Point> point);
    /// Told the files dropped on the view, as paths (never an empty list).
    using DropHandler = std::function<void(const std::vector<std::string>& paths)>;
    /// Sets the drop handler (empty: the view takes no drops).
    void setDropHandler(DropHandler handler) { mDropHandler = std::move(handler); }
    /// Whether the view takes dropped files: whether a drop handler is set.
    bool acceptsDrops() const { return static_cast<bool>(mDropHandler); }
    /// Called by the view's widget with the files dropped on it; tells the
    /// drop handler, if any, unless `paths` is empty.
    void dropFiles(const std::vector<std::string>& paths);
    /// Sets what is called after every change of what is shown (picture, zoom,
    /// panning, visible size, checkerboard); empty: nothing.
    void setChangeHandler(std::function<void()> handler) { mChangeHandler = std::move(handler); }

    /// True: the view takes the keyboard focus.
    bool acceptsFirstResponder() const override { return true; }
    /// The arrow keys without modifiers pan by kArrowPan; other keys go up
    /// the responder chain.
    void keyDown(const Event& event) override;
    /// The wheel pans (16 pixels a line; a touchpad's pixels as they come);
    /// with Ctrl (the shortcut key) it zooms about the view's centre, a
    /// kZoomStep a notch, upwards zooming in.
    void scrollWheel(const Event& event) override;
    /// Draws what the widget shows, for drawing without a toolkit: the
    /// checkerboard (when on) and the picture as zoomed and panned.
    void drawRect(const Rect& dirtyRect) override;

    /// Bumped at every change of what is shown (picture, zoom, panning), so
    /// the widget knows when to redraw its cached copy.
    unsigned long changeCount() const { return mChanges; }

protected:
    /// The toolkit widget for pictures, with its scrollers.
    std::unique_ptr<ViewPeer> makePeer() override;
    /// Keeps the panning within the new limits after the view's size changed.
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    void changed();

    std::shared_ptr<const PixelImage> mPicture;
    std::shared_ptr<const PixelImage> mStandIn;
    Rect mStandInRegion;
    bool mFit = true;
    double mZoom = 1;
    Point mOffset;
    std::optional<Size> mVisible;
    bool mCheckerboard = true;
    PointerHandler mPointerHandler;
    DropHandler mDropHandler;
    std::function<void()> mChangeHandler;
    unsigned long mChanges = 0;
};

}  // namespace platform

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

class PictureView : public View {
public:
    // Zoom bounds: a picture is never drawn smaller than 1/64 or larger than 64 times.
    static constexpr double kMinZoom = 1.0 / 64;
    static constexpr double kMaxZoom = 64;
    // One zoom step (+ and −, a wheel notch with Ctrl): a quarter of a doubling.
    static constexpr double kZoomStep = 1.189207115002721;
    // What an arrow key pans, in view pixels.
    static constexpr double kArrowPan = 48;

    struct PixelPoint {
        int x = 0;
        int y = 0;
    };

    explicit PictureView(const Rect& frame = {});
    ~PictureView() override;

    bool isFlipped() const override { return true; }

    const std::shared_ptr<const PixelImage>& picture() const { return mPicture; }
    // Shows `picture` (null: nothing). The zoom and the panning stay when the
    // new picture has the size of the old one (a reload, a new exposure);
    // otherwise the view fits the new picture when fitting, else keeps its
    // zoom and shows the picture's top left.
    void setPicture(std::shared_ptr<const PixelImage> picture);

    // A stand-in for part of the picture while a new version of it is made
    // (an HDR picture's new exposure): `pixels` covers the picture's `region`
    // (in picture pixels, at any scale of its own) and is drawn over it. The
    // next setPicture() or a null `pixels` ends it.
    void setStandIn(std::shared_ptr<const PixelImage> pixels, const Rect& region);
    const std::shared_ptr<const PixelImage>& standIn() const { return mStandIn; }
    const Rect& standInRegion() const { return mStandInRegion; }

    // Screen pixels per picture pixel.
    double zoom() const;
    bool fitsView() const { return mFit; }
    // Fits the picture to the view again, and keeps fitting as the view changes size.
    void fitToView();
    // Sets the zoom (clamped to its bounds) keeping the picture point under
    // `anchor` where it is; the view's centre without an anchor. Ends fitting.
    void setZoom(double zoom, std::optional<Point> anchor = std::nullopt);
    void zoomIn(std::optional<Point> anchor = std::nullopt) { setZoom(zoom() * kZoomStep, anchor); }
    void zoomOut(std::optional<Point> anchor = std::nullopt) {
        setZoom(zoom() / kZoomStep, anchor);
    }
    void actualSize(std::optional<Point> anchor = std::nullopt) { setZoom(1, anchor); }

    // The size of the part of the view that shows the picture (the view less
    // its scrollers on screen).
    Size visibleSize() const;
    // Set by the view's widget when its scrollers take room.
    void setVisibleSize(Size size);
    // The picture at the current zoom.
    Size zoomedSize() const;
    // What is panned away: the visible part's offset from the zoomed
    // picture's top left corner.
    Point scrollOffset() const { return mOffset; }
    Point maxScrollOffset() const;
    // Kept between 0 and the largest offset.
    void scrollTo(Point offset);
    void scrollBy(double dx, double dy) { scrollTo({mOffset.x + dx, mOffset.y + dy}); }
    // Where the picture's top left corner lies in the view: centred where the
    // zoomed picture is smaller than the view.
    Point pictureOrigin() const;
    // The picture pixel shown at `point` of the view, or none outside the picture.
    std::optional<PixelPoint> pixelAt(Point point) const;

    bool drawsCheckerboard() const { return mCheckerboard; }
    void setDrawsCheckerboard(bool draws);

    // The pointer over the view (none: it left the view or the picture).
    using PointerHandler = std::function<void(std::optional<PixelPoint>)>;
    void setPointerHandler(PointerHandler handler) { mPointerHandler = std::move(handler); }
    void pointerMoved(std::optional<Point> point);
    // Files dropped on the view, as paths.
    using DropHandler = std::function<void(const std::vector<std::string>& paths)>;
    void setDropHandler(DropHandler handler) { mDropHandler = std::move(handler); }
    bool acceptsDrops() const { return static_cast<bool>(mDropHandler); }
    void dropFiles(const std::vector<std::string>& paths);
    // Called after every change of what is shown (picture, zoom, panning).
    void setChangeHandler(std::function<void()> handler) { mChangeHandler = std::move(handler); }

    // Arrows pan; other keys go up the responder chain.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override;
    // The wheel pans; with Ctrl (the shortcut key) it zooms about the view's centre.
    void scrollWheel(const Event& event) override;
    // Without a toolkit: the checkerboard and the picture as shown.
    void drawRect(const Rect& dirtyRect) override;

    // Bumped at every change of what is shown (picture, zoom, panning), so
    // the widget knows when to redraw its cached copy.
    unsigned long changeCount() const { return mChanges; }

protected:
    std::unique_ptr<ViewPeer> makePeer() override;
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

#include "platform/ui/PictureView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

namespace {

// The checkerboard's squares, in view pixels, and their two greys.
constexpr double kCheckerSquare = 8;
constexpr double kCheckerLight = 0.8;
constexpr double kCheckerDark = 0.6;

}  // namespace

PictureView::PictureView(const Rect& frame) : View(frame) {}

PictureView::~PictureView() = default;

void PictureView::setPicture(std::shared_ptr<const PixelImage> picture) {
    const bool sameSize = mPicture && picture && mPicture->width == picture->width &&
                          mPicture->height == picture->height;
    mPicture = std::move(picture);
    mStandIn.reset();
    if (!sameSize) mOffset = {};
    changed();
}

void PictureView::setStandIn(std::shared_ptr<const PixelImage> pixels, const Rect& region) {
    mStandIn = std::move(pixels);
    mStandInRegion = region;
    changed();
}

double PictureView::zoom() const {
    if (!mFit) return mZoom;
    if (!mPicture || mPicture->width <= 0 || mPicture->height <= 0) return 1;
    const Size visible = visibleSize();
    const double fit = std::min(visible.width / mPicture->width, visible.height / mPicture->height);
    // Small pictures are shown at their own size, never enlarged.
    return std::clamp(fit, kMinZoom, 1.0);
}

void PictureView::fitToView() {
    mFit = true;
    mOffset = {};
    changed();
}

void PictureView::setZoom(double zoom, std::optional<Point> anchor) {
    if (!(zoom > 0)) return;
    const Size visible = visibleSize();
    const Point at = anchor.value_or(Point{visible.width / 2, visible.height / 2});
    const double before = this->zoom();
    const Point origin = pictureOrigin();
    // The picture point under the anchor, in picture pixels.
    const double px = (at.x - origin.x) / before;
    const double py = (at.y - origin.y) / before;
    mFit = false;
    mZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    mOffset = {px * mZoom - at.x, py * mZoom - at.y};
    scrollTo(mOffset);
    changed();
}

Size PictureView::visibleSize() const {
    return mVisible.value_or(bounds().size);
}

void PictureView::setVisibleSize(Size size) {
    if (mVisible && *mVisible == size) return;
    mVisible = size;
    scrollTo(mOffset);
    changed();
}

Size PictureView::zoomedSize() const {
    if (!mPicture) return {};
    const double z = zoom();
    return {std::round(mPicture->width * z), std::round(mPicture->height * z)};
}

Point PictureView::maxScrollOffset() const {
    const Size zoomed = zoomedSize();
    const Size visible = visibleSize();
    return {std::max(0.0, zoomed.width - visible.width),
            std::max(0.0, zoomed.height - visible.height)};
}

void PictureView::scrollTo(Point offset) {
    const Point most = maxScrollOffset();
    const Point kept{std::round(std::clamp(offset.x, 0.0, most.x)),
                     std::round(std::clamp(offset.y, 0.0, most.y))};
    if (kept == mOffset) return;
    mOffset = kept;
    changed();
}

Point PictureView::pictureOrigin() const {
    const Size zoomed = zoomedSize();
    const Size visible = visibleSize();
    const auto place = [](double picture, double room, double offset) {
        return picture < room ? std::floor((room - picture) / 2) : -offset;
    };
    return {place(zoomed.width, visible.width, mOffset.x),
            place(zoomed.height, visible.height, mOffset.y)};
}

std::optional<PictureView::PixelPoint> PictureView::pixelAt(Point point) const {
    if (!mPicture) return std::nullopt;
    const Point origin = pictureOrigin();
    const double z = zoom();
    const double x = std::floor((point.x - origin.x) / z);
    const double y = std::floor((point.y - origin.y) / z);
    if (x < 0 || y < 0 || x >= mPicture->width || y >= mPicture->height) return std::nullopt;
    return PixelPoint{static_cast<int>(x), static_cast<int>(y)};
}

void PictureView::setDrawsCheckerboard(bool draws) {
    if (mCheckerboard == draws) return;
    mCheckerboard = draws;
    changed();
}

void PictureView::pointerMoved(std::optional<Point> point) {
    if (mPointerHandler) mPointerHandler(point ? pixelAt(*point) : std::nullopt);
}

void PictureView::dropFiles(const std::vector<std::string>& paths) {
    if (mDropHandler && !paths.empty()) mDropHandler(paths);
}

void PictureView::keyDown(const Event& event) {
    const unsigned modifiers =
        event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask | ShiftKeyMask);
    if (modifiers == 0 && event.charactersIgnoringModifiers.size() == 1) {
        switch (event.charactersIgnoringModifiers[0]) {
            case kLeftArrowFunctionKey:
                return scrollBy(-kArrowPan, 0);
            case kRightArrowFunctionKey:
                return scrollBy(kArrowPan, 0);
            case kUpArrowFunctionKey:
                return scrollBy(0, -kArrowPan);
            case kDownArrowFunctionKey:
                return scrollBy(0, kArrowPan);
            default:
                break;
        }
    }
    View::keyDown(event);
}

void PictureView::scrollWheel(const Event& event) {
    const double step = event.hasPreciseScrollingDeltas ? 1 : 16;
    if (event.modifierFlags & CommandKeyMask) {
        // Up zooms in; a notch is one step, a touchpad's pixels a part of one.
        const double notches = event.scrollingDeltaY / (event.hasPreciseScrollingDeltas ? 40 : 3);
        setZoom(zoom() * std::pow(kZoomStep, notches));
        return;
    }
    scrollBy(-event.scrollingDeltaX * step, -event.scrollingDeltaY * step);
}

void PictureView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context || !mPicture) return;
    const Point origin = pictureOrigin();
    const Size zoomed = zoomedSize();
    const Rect shown(origin, zoomed);
    if (mCheckerboard) {
        context->saveGraphicsState();
        context->clipToRect(shown);
        context->setFillColor(Color::calibratedWhite(kCheckerLight, 1));
        context->fillRect(shown);
        context->setFillColor(Color::calibratedWhite(kCheckerDark, 1));
        const Size visible = visibleSize();
        for (double y = std::max(0.0, origin.y);
             y < std::min(visible.height, origin.y + zoomed.height); y += kCheckerSquare)
            for (double x = std::max(0.0, origin.x);
                 x < std::min(visible.width, origin.x + zoomed.width); x += kCheckerSquare)
                if ((static_cast<long>((x - origin.x) / kCheckerSquare) +
                     static_cast<long>((y - origin.y) / kCheckerSquare)) %
                    2)
                    context->fillRect(Rect(x, y, kCheckerSquare, kCheckerSquare));
        context->restoreGraphicsState();
    }
    context->drawImage(*mPicture, shown);
}

void PictureView::resizeSubviewsWithOldSize(Size oldSize) {
    View::resizeSubviewsWithOldSize(oldSize);
    scrollTo(mOffset);
    changed();
}

std::unique_ptr<ViewPeer> PictureView::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void PictureView::changed() {
    ++mChanges;
    setNeedsDisplay(true);
    peerStateChanged();
    if (mChangeHandler) mChangeHandler();
}

}  // namespace platform

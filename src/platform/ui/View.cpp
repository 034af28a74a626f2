#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Replacements.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/Window.h"

namespace platform {

View::View(const Rect& frame) : mFrame(frame) {}

View::~View() {
    ViewPeer::detach(*this);
    // Subviews that live on elsewhere forget this view and its window.
    for (const std::shared_ptr<View>& sub : mSubviews) {
        sub->mSuperview = nullptr;
        sub->setWindow(nullptr);
    }
}

void View::setFrame(const Rect& frame) {
    const Size oldSize = mFrame.size;
    if (frame == mFrame) return;
    mFrame = frame;
    if (oldSize != frame.size) resizeSubviewsWithOldSize(oldSize);
    if (mPeer) {
        mPeer->syncGeometry();
        // Widgets place their children from the top: a new height moves them.
        if (oldSize != frame.size)
            for (const std::shared_ptr<View>& sub : mSubviews)
                if (sub->mPeer) sub->mPeer->syncGeometry();
    }
    if (mWindow) updateTrackingAreas();
    setNeedsDisplay(true);
}

void View::setFrameOrigin(Point origin) {
    setFrame(Rect(origin, mFrame.size));
}

void View::setFrameSize(Size size) {
    setFrame(Rect(mFrame.origin, size));
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
    const double dw = mFrame.size.width - oldSize.width;
    const double dh = mFrame.size.height - oldSize.height;
    // The change is shared equally between the flexible margins and size.
    auto share = [](double delta, bool low, bool size, bool high, double& origin, double& extent) {
        const int parts = int(low) + int(size) + int(high);
        if (parts == 0 || delta == 0) return;
        const double each = delta / parts;
        if (low) origin += each;
        if (size) extent += each;
    };
    for (const std::shared_ptr<View>& sub : mSubviews) {
        const unsigned m = sub->mAutoresizing;
        if (m == NotSizable) continue;
        Rect f = sub->mFrame;
        share(dw, m & MinXMargin, m & WidthSizable, m & MaxXMargin, f.origin.x, f.size.width);
        // The minimum-y margin lies at the origin side: the bottom, or the
        // top in a flipped view.
        share(dh, m & MinYMargin, m & HeightSizable, m & MaxYMargin, f.origin.y, f.size.height);
        f.size.width = std::max(0.0, f.size.width);
        f.size.height = std::max(0.0, f.size.height);
        sub->setFrame(f);
    }
}

void View::addSubview(std::shared_ptr<View> view) {
    addSubview(std::move(view), Order::Above, nullptr);
}

void View::addSubview(std::shared_ptr<View> view, Order order, const View* relativeTo) {
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    view->removeFromSuperview();
    size_t index = order == Order::Above ? mSubviews.size() : 0;
    for (size_t i = 0; relativeTo && i < mSubviews.size(); ++i) {
        if (mSubviews[i].get() == relativeTo) {
            index = order == Order::Above ? i + 1 : i;
            break;
        }
    }
    addSubviewAt(std::move(view), index);
}

void View::addSubviewAt(std::shared_ptr<View> view, size_t index) {
    View* raw = view.get();
    mSubviews.insert(mSubviews.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
    raw->mSuperview = this;
    raw->setWindow(mWindow);
    if (mPeer) ViewPeer::attachSubview(*raw);
    setNeedsDisplay(true);
}

void View::removeFromSuperview() {
    View* parent = mSuperview;
    if (!parent) return;
    // Keep this view alive until it is fully detached.
    std::shared_ptr<View> self;
    auto& subs = parent->mSubviews;
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            subs.erase(it);
            break;
        }
    }
    mSuperview = nullptr;
    setWindow(nullptr);
    parent->setNeedsDisplay(true);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->mSuperview)
        if (v == view) return true;
    return false;
}

void View::setWindow(Window* window) {
    const bool changed = mWindow != window;
    if (changed) ViewPeer::detach(*this);
    if (changed && mWindow) mWindow->viewLeftWindow(this);
    mWindow = window;
    for (const std::shared_ptr<View>& sub : mSubviews)
        sub->setWindow(window);
    if (changed) {
        viewDidMoveToWindow();
        if (window) updateTrackingAreas();
    }
}

void View::setAlphaValue(double alpha) {
    mAlpha = std::clamp(alpha, 0.0, 1.0);
    if (mPeer) mPeer->updateTree();
    setNeedsDisplay(true);
}

void View::setHidden(bool hidden) {
    mHidden = hidden;
    peerStateChanged();
    if (mSuperview) mSuperview->setNeedsDisplay(true);
}

void View::setToolTip(std::string_view toolTip) {
    if (std::optional<std::string> text = replacedToolTip(toolTip)) mToolTip = std::move(*text);
    peerStateChanged();
}

void View::setAccessibilityLabel(std::string_view label) {
    mAccessibilityLabel = std::string(label);
    peerStateChanged();
}

std::unique_ptr<ViewPeer> View::makePeer() {
    return ViewPeer::makeDrawingPeer(*this);
}

void View::peerStateChanged() {
    if (mPeer) mPeer->syncState();
}

void View::mouseDown(const Event& event) {
    runMouseDownReplacement(*this, event);
}

void View::rightMouseDown(const Event& event) {
    runMouseDownReplacement(*this, event);
}

void View::keyDown(const Event& event) {
    if (mSuperview)
        mSuperview->keyDown(event);
    else if (mWindow)
        mWindow->keyDown(event);
}

void View::scrollWheel(const Event& event) {
    if (mSuperview) mSuperview->scrollWheel(event);
}

void View::setNeedsDisplay(bool needs) {
    mNeedsDisplay = needs;
    if (!needs) return;
    if (mPeer)
        mPeer->update();
    else if (mWindow)
        mWindow->viewNeedsDisplay(this);
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
    if (area) mTracking.push_back(std::move(area));
}

void View::removeTrackingArea(const TrackingArea* area) {
    mTracking.erase(std::remove_if(mTracking.begin(), mTracking.end(),
                                   [area](const auto& a) { return a.get() == area; }),
                    mTracking.end());
}

AffineTransform View::transformToSuperview() const {
    const bool parentFlipped = mSuperview && mSuperview->isFlipped();
    if (isFlipped() == parentFlipped)
        return AffineTransform::translation(mFrame.origin.x, mFrame.origin.y);
    return {1, 0, 0, -1, mFrame.origin.x, mFrame.origin.y + mFrame.size.height};
}

AffineTransform View::transformToWindow() const {
    AffineTransform t = transformToSuperview();
    for (const View* v = mSuperview; v; v = v->mSuperview)
        t = t.then(v->transformToSuperview());
    return t;
}

Point View::convertPointFromView(Point point, const View* view) const {
    const Point inWindow = view ? view->transformToWindow().apply(point) : point;
    return transformToWindow().inverted().apply(inWindow);
}

Point View::convertPointToView(Point point, const View* view) const {
    const Point inWindow = transformToWindow().apply(point);
    return view ? view->transformToWindow().inverted().apply(inWindow) : inWindow;
}

View* View::hitTest(Point point) {
    if (mHidden) return nullptr;
    const Point local = transformToSuperview().inverted().apply(point);
    if (!bounds().containsPoint(local, isFlipped())) return nullptr;
    for (auto it = mSubviews.rbegin(); it != mSubviews.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

void View::drawRect(const Rect&) {}

void View::displayInContext(GraphicsContext& context) {
    mNeedsDisplay = false;
    if (mHidden) return;
    GraphicsContext::Scope scope(&context);
    context.saveGraphicsState();
    context.multiplyAlpha(mAlpha);
    context.setFlipped(isFlipped());
    context.clipToRect(bounds());
    drawRect(bounds());
    for (const std::shared_ptr<View>& sub : std::vector<std::shared_ptr<View>>(mSubviews)) {
        context.saveGraphicsState();
        context.concat(sub->transformToSuperview());
        sub->displayInContext(context);
        context.restoreGraphicsState();
    }
    context.restoreGraphicsState();
}

PixelImage View::renderToImage() {
    // Sizes beyond what an image can hold (or not numbers) give an empty image.
    auto pixels = [](double v) { return v > 0 && v <= 32767 ? static_cast<int>(std::ceil(v)) : 0; };
    const int w = pixels(mFrame.size.width);
    const int h = pixels(mFrame.size.height);
    std::unique_ptr<GraphicsContext> context = GraphicsContext::forImage(w, h, isFlipped());
    displayInContext(*context);
    return context->image();
}

}  // namespace platform

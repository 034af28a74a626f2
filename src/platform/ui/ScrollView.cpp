#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/KeyEvent.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

ScrollView::ScrollView(const Rect& frame)
    : View(frame),
      mClip(std::make_shared<View>(Rect(Point{}, frame.size))),
      mVertical(std::make_shared<Scroller>()),
      mHorizontal(std::make_shared<Scroller>()),
      mStyle(Scroller::preferredScrollerStyle()) {
    mClip->setAutoresizingMask(WidthSizable | HeightSizable);
    addSubview(mClip);
    mVertical->setScrollerStyle(mStyle);
    mHorizontal->setScrollerStyle(mStyle);
    // The desktop's choice reaches every scroll view through its setter.
    NotificationCenter::defaultCenter().addObserver(
        this, Scroller::kPreferredScrollerStyleDidChangeNotification, nullptr,
        [this](const Notification&) { setScrollerStyle(Scroller::preferredScrollerStyle()); });
}

ScrollView::~ScrollView() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
    if (mDocument) mDocument->removeFromSuperview();
    mDocument = std::move(view);
    if (mDocument) mClip->addSubview(mDocument);
    tile();
}

void ScrollView::setHasVerticalScroller(bool has) {
    mHasVertical = has;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has) {
    mHasHorizontal = has;
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
    mAutohides = autohides;
    tile();
}

void ScrollView::installScroller(std::shared_ptr<Scroller>& slot,
                                 std::shared_ptr<Scroller> scroller) {
    if (!scroller) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(scroller);
    slot->setScrollerStyle(mStyle);
    slot->setKnobStyle(mKnobStyle);
    tile();
}

void ScrollView::setVerticalScroller(std::shared_ptr<Scroller> scroller) {
    installScroller(mVertical, std::move(scroller));
}

void ScrollView::setHorizontalScroller(std::shared_ptr<Scroller> scroller) {
    installScroller(mHorizontal, std::move(scroller));
}

void ScrollView::setScrollerKnobStyle(ScrollerKnobStyle style) {
    mKnobStyle = style;
    mVertical->setKnobStyle(style);
    mHorizontal->setKnobStyle(style);
}

void ScrollView::setScrollerStyle(ScrollerStyle style) {
    mStyle = style;
    mVertical->setScrollerStyle(style);
    mHorizontal->setScrollerStyle(style);
    tile();
}

void ScrollView::tile() {
    const Rect b = bounds();
    const Size doc = mDocument ? mDocument->frame().size : Size{};
    // A scroller is shown when asked for, unless it hides while the document fits.
    const bool showVertical = mHasVertical && !(mAutohides && doc.height <= b.height());
    const bool showHorizontal = mHasHorizontal && !(mAutohides && doc.width <= b.width());
    const double vw = showVertical ? mVertical->scrollerWidth() : 0;
    const double hw = showHorizontal ? mHorizontal->scrollerWidth() : 0;
    const bool overlay = mStyle == ScrollerStyle::Overlay;

    // Legacy scrollers take their room from the clip view.
    mClip->setFrame(
        overlay ? b : Rect(0, hw, std::max(0.0, b.width() - vw), std::max(0.0, b.height() - hw)));
    auto place = [this](const std::shared_ptr<Scroller>& s, bool shown, const Rect& r,
                        unsigned mask) {
        if (!shown) {
            s->removeFromSuperview();
            return;
        }
        s->setFrame(r);
        s->setAutoresizingMask(mask);
        if (s->superview() != this) addSubview(s);
    };
    place(mVertical, showVertical, Rect(b.width() - vw, hw, vw, std::max(0.0, b.height() - hw)),
          MinXMargin | HeightSizable);
    place(mHorizontal, showHorizontal, Rect(0, 0, std::max(0.0, b.width() - vw), hw),
          WidthSizable | MaxYMargin);
    scrollTo(mOffset);
}

void ScrollView::resizeSubviewsWithOldSize(Size oldSize) {
    View::resizeSubviewsWithOldSize(oldSize);
    scrollTo(mOffset);
}

std::unique_ptr<ViewPeer> ScrollView::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

Point ScrollView::maxScrollOffset() const {
    if (!mDocument) return {};
    const Size doc = mDocument->frame().size;
    const Size clip = mClip->frame().size;
    return {std::max(0.0, doc.width - clip.width), std::max(0.0, doc.height - clip.height)};
}

void ScrollView::scrollTo(Point offset) {
    const Point most = maxScrollOffset();
    auto within = [](double v, double hi) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, hi); };
    mOffset = {within(offset.x, most.x), within(offset.y, most.y)};
    if (mDocument) {
        // The clip view is not flipped: the document's top sits at the clip's
        // top when nothing is scrolled away.
        const Size doc = mDocument->frame().size;
        const double clipHeight = mClip->frame().height();
        mDocument->setFrameOrigin({-mOffset.x, clipHeight - doc.height + mOffset.y});
    }
    const Size doc = mDocument ? mDocument->frame().size : Size{};
    const Size clip = mClip->frame().size;
    auto knob = [](Scroller& s, double offset, double most, double visible, double whole) {
        s.setKnobPosition(most > 0 ? offset / most : 0);
        s.setKnobProportion(whole > 0 ? std::min(1.0, visible / whole) : 1);
    };
    knob(*mVertical, mOffset.y, most.y, clip.height, doc.height);
    knob(*mHorizontal, mOffset.x, most.x, clip.width, doc.width);
}

void ScrollView::scrollerMoved(const Scroller& scroller) {
    const Point most = maxScrollOffset();
    if (&scroller == mVertical.get())
        scrollTo({mOffset.x, scroller.knobPosition() * most.y});
    else if (&scroller == mHorizontal.get())
        scrollTo({scroller.knobPosition() * most.x, mOffset.y});
}

void ScrollView::keyDown(const Event& event) {
    const std::u16string& keys = event.charactersIgnoringModifiers;
    const bool plain =
        (event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask)) == 0;
    if (!plain || keys.size() != 1) return View::keyDown(event);
    // A page keeps one line of the previous page in view.
    const double page = std::max(kLineScroll, mClip->frame().height() - kLineScroll);
    switch (keys[0]) {
        case kUpArrowFunctionKey:
            return scrollBy(0, -kLineScroll);
        case kDownArrowFunctionKey:
            return scrollBy(0, kLineScroll);
        case kLeftArrowFunctionKey:
            return scrollBy(-kLineScroll, 0);
        case kRightArrowFunctionKey:
            return scrollBy(kLineScroll, 0);
        case kPageUpFunctionKey:
            return scrollBy(0, -page);
        case kPageDownFunctionKey:
            return scrollBy(0, page);
        case kHomeFunctionKey:
            return scrollTo({mOffset.x, 0});
        case kEndFunctionKey:
            return scrollTo({mOffset.x, maxScrollOffset().y});
        default:
            return View::keyDown(event);
    }
}

void ScrollView::scrollWheel(const Event& event) {
    const double unit = event.hasPreciseScrollingDeltas ? 1 : kLineScroll;
    scrollBy(-event.scrollingDeltaX * unit, -event.scrollingDeltaY * unit);
}

}  // namespace platform

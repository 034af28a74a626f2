#include "platform/ui/ScrollView.h"

#include "platform/ui/NotificationCenter.h"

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
}

}  // namespace platform

// A scroller on screen: the toolkit's scroll bar, vertical when the
// scroller is taller than wide. Its knob shows the model's position and
// proportion; a knob the user moves scrolls the scroll view that holds it.
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollView.h"
#include "platform/ui/Scroller.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// The knob's travel in whole steps.
constexpr int kSteps = 10000;

class ScrollBarWidget : public PeerWidgetOf<QScrollBar> {
public:
    explicit ScrollBarWidget(View* view) : PeerWidgetOf(view) {}
    bool syncing = false;
};

class ScrollerPeer : public ViewPeer {
public:
    ScrollerPeer(Scroller& scroller, ScrollBarWidget* bar) : ViewPeer(scroller, bar) {
        std::weak_ptr<View> weak = scroller.weak_from_this();
        QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [bar, weak](int value) {
            const std::shared_ptr<View> view = weak.lock();
            if (bar->syncing || !view) return;
            auto& s = static_cast<Scroller&>(*view);
            s.setKnobPosition(bar->maximum() > 0 ? double(value) / bar->maximum() : 0);
            if (auto* scrollView = dynamic_cast<ScrollView*>(s.superview()))
                scrollView->scrollerMoved(s);
        });
        syncContent();
    }

protected:
    void syncContent() override {
        auto* bar = static_cast<ScrollBarWidget*>(widget());
        if (!bar) return;
        const auto& scroller = static_cast<const Scroller&>(view());
        const Rect f = scroller.frame();
        const bool vertical = f.height() >= f.width();
        const double proportion = scroller.knobProportion();
        bar->syncing = true;
        bar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        // The toolkit's knob takes pageStep / (range + pageStep) of the track.
        const int range = proportion >= 1 ? 0 : kSteps;
        bar->setRange(0, range);
        bar->setPageStep(proportion >= 1
                             ? kSteps
                             : std::max(1, static_cast<int>(std::lround(
                                               proportion / (1 - proportion) * kSteps))));
        // One step of the arrows is a line of the scroll view's document.
        if (const auto* scrollView = dynamic_cast<const ScrollView*>(scroller.superview())) {
            const Point most = scrollView->maxScrollOffset();
            const double extent = vertical ? most.y : most.x;
            if (extent > 0)
                bar->setSingleStep(std::max(
                    1, static_cast<int>(std::lround(ScrollView::kLineScroll / extent * kSteps))));
        }
        bar->setValue(static_cast<int>(std::lround(scroller.knobPosition() * range)));
        bar->syncing = false;
    }
};

}  // namespace

void registerScrollerPeer() {
    registerPeer<Scroller, ScrollerPeer, ScrollBarWidget>();
}

}  // namespace platform

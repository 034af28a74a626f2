// A slider on screen: the toolkit's horizontal slider over whole steps of
// the model's increment; the user's moves go to the model, which sends the
// action.
#include <QSlider>
#include <cmath>

#include "platform/ui/Slider.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

class SliderWidget : public PeerWidgetOf<QSlider> {
public:
    explicit SliderWidget(View* view) : PeerWidgetOf(view) {
        setOrientation(Qt::Horizontal);
        connect(this, &QSlider::valueChanged, this, [this](int step) {
            auto* slider = static_cast<Slider*>(shownView());
            if (!slider || syncing) return;
            slider->moveTo(slider->minValue() + step * slider->increment());
        });
    }
    bool syncing = false;
};

class SliderPeer : public ViewPeer {
public:
    SliderPeer(Slider& slider, SliderWidget* widget) : ViewPeer(slider, widget) { syncContent(); }

protected:
    void syncContent() override {
        auto* w = static_cast<SliderWidget*>(widget());
        if (!w) return;
        const auto& slider = static_cast<const Slider&>(view());
        const auto steps = [&](double value) {
            return static_cast<int>(std::lround((value - slider.minValue()) / slider.increment()));
        };
        w->syncing = true;
        w->setRange(0, steps(slider.maxValue()));
        w->setValue(steps(slider.value()));
        w->syncing = false;
    }
};

}  // namespace

void registerSliderPeer() {
    registerPeer<Slider, SliderPeer, SliderWidget>();
}

}  // namespace platform

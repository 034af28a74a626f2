// A progress indicator on screen: the toolkit's progress bar.
#include <QProgressBar>

#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// The toolkit's progress bar, over a range of whole steps.
class ProgressPeer : public ViewPeer {
public:
    static constexpr int kSteps = 1000;
    ProgressPeer(ProgressIndicator& indicator, QProgressBar* bar) : ViewPeer(indicator, bar) {
        bar->setRange(0, kSteps);
        bar->setTextVisible(false);
        syncContent();
    }

protected:
    void syncContent() override {
        auto* bar = static_cast<QProgressBar*>(widget());
        if (!bar) return;
        const double fraction = static_cast<ProgressIndicator&>(view()).fraction();
        bar->setValue(static_cast<int>(fraction * kSteps + 0.5));
        // Named by what it measures: the view's tool tip.
        bar->setAccessibleName(qt::toQString(view().toolTip()));
    }
};

}  // namespace

void registerProgressIndicatorPeer() {
    ViewPeer::registerMaker(typeid(ProgressIndicator), [](View& view) -> std::unique_ptr<ViewPeer> {
        auto& indicator = static_cast<ProgressIndicator&>(view);
        return std::make_unique<ProgressPeer>(indicator, new QProgressBar());
    });
}

}  // namespace platform

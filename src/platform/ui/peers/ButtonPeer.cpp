// A button on screen: the toolkit's button behaviour (click on release,
// Space) on a widget the view draws.
#include <algorithm>
#include <cctype>

#include "platform/ui/Button.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/ButtonWidget.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

class ButtonPeer : public ViewPeer {
public:
    ButtonPeer(Button& button, ButtonWidget* widget) : ViewPeer(button, widget) {
        std::weak_ptr<View> weak = button.weak_from_this();
        QObject::connect(widget, &QAbstractButton::clicked, [weak] {
            // The click may close or free the button's window.
            if (std::shared_ptr<View> view = weak.lock())
                if (auto* b = dynamic_cast<Button*>(view.get())) b->performClick();
        });
        syncContent();
    }

protected:
    void syncContent() override {
        auto* w = static_cast<QAbstractButton*>(widget());
        auto& button = static_cast<Button&>(view());
        if (!w) return;
        w->setText(mnemonicSafe(button.title()));
        w->setFont(qt::toQFont(button.font()));
        const bool checkable = button.keepsState();
        w->setCheckable(checkable);
        if (checkable) w->setChecked(button.state() == OnState);
        // A title without a word (such as "?") names the button by its tool tip.
        const bool wordless =
            std::none_of(button.title().begin(), button.title().end(),
                         [](unsigned char c) { return std::isalnum(c) || c >= 0x80; });
        w->setAccessibleName(wordless && !button.toolTip().empty() ? qt::toQString(button.toolTip())
                                                                   : QString());
    }
};

}  // namespace

void registerButtonPeer() {
    registerPeer<Button, ButtonPeer, ButtonWidget>();
}

}  // namespace platform

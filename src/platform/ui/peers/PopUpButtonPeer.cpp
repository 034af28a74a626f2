// A pop-up button on screen: a button widget that opens the view's menu
// when pressed, by the mouse or by Space.
#include "platform/ui/PopUpButton.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/ButtonWidget.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

class PopUpButtonPeer : public ViewPeer {
public:
    PopUpButtonPeer(PopUpButton& button, ButtonWidget* widget) : ViewPeer(button, widget) {
        std::weak_ptr<View> weak = button.weak_from_this();
        // A pop-up opens its menu on press, by mouse or by Space.
        QObject::connect(widget, &QAbstractButton::pressed, [weak, widget] {
            std::shared_ptr<View> view = weak.lock();
            if (!view) return;
            widget->setDown(false);
            Event e;
            e.type = Event::Type::LeftMouseDown;
            e.window = view->window();
            e.clickCount = 1;
            view->mouseDown(e);
        });
        syncContent();
    }

protected:
    void syncContent() override {
        auto* w = static_cast<QAbstractButton*>(widget());
        auto& button = static_cast<PopUpButton&>(view());
        if (!w) return;
        w->setText(mnemonicSafe(button.titleOfSelectedItem()));
        w->setFont(qt::toQFont(button.font()));
    }
};

}  // namespace

void registerPopUpButtonPeer() {
    registerPeer<PopUpButton, PopUpButtonPeer, ButtonWidget>();
}

}  // namespace platform

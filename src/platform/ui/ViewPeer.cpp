#include "platform/ui/ViewPeer.h"

#include <cmath>
#include <map>
#include <typeindex>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Window.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

void collectPeers(View& view, std::vector<QWidget*>& out) {
    if (ViewPeer* peer = view.peer())
        if (QWidget* w = peer->widget(); w && w->focusPolicy() & Qt::TabFocus) out.push_back(w);
    for (const std::shared_ptr<View>& sub : view.subviews())
        collectPeers(*sub, out);
}

}  // namespace

ViewPeer::ViewPeer(View& view, QWidget* widget) : mView(view), mWidget(widget) {}

ViewPeer::~ViewPeer() {
    QWidget* w = mWidget.data();
    if (!w) return;
    if (auto* peerWidget = dynamic_cast<PeerWidget*>(w)) peerWidget->forgetView();
    if (PeerEventScope::active()) {
        // A widget in the middle of its own event is deleted once it returns.
        w->hide();
        w->deleteLater();
    } else {
        delete w;
    }
}

namespace {

std::map<std::type_index, ViewPeer::Maker>& makers() {
    static auto* table = new std::map<std::type_index, ViewPeer::Maker>;
    return *table;
}

}  // namespace

void ViewPeer::registerMaker(const std::type_info& viewClass, Maker maker) {
    makers()[std::type_index(viewClass)] = maker;
}

std::unique_ptr<ViewPeer> ViewPeer::makeFromTable(const std::type_info& viewClass, View& view) {
    static const bool registered = [] {
        registerStandardPeers();
        return true;
    }();
    (void)registered;
    const auto it = makers().find(std::type_index(viewClass));
    return it != makers().end() ? it->second(view) : makeDrawingPeer(view);
}

void ViewPeer::attach(View& view, QWidget* parent) {
    if (view.mPeer || !parent) return;
    std::unique_ptr<ViewPeer> peer = view.makePeer();
    if (!peer || !peer->widget()) return;
    peer->widget()->setParent(parent);
    view.mPeer = std::move(peer);
    view.mPeer->syncGeometry();
    view.mPeer->syncState();
    for (const std::shared_ptr<View>& sub : std::vector<std::shared_ptr<View>>(view.mSubviews))
        attach(*sub, view.mPeer->childParent());
}

void ViewPeer::attachSubview(View& view) {
    View* superview = view.superview();
    if (!superview || !superview->mPeer) return;
    attach(view, superview->mPeer->childParent());
    QWidget* w = view.mPeer ? view.mPeer->widget() : nullptr;
    if (!w) return;
    // Stacked under the next sibling that has a widget: the subviews' order.
    const auto& siblings = superview->mSubviews;
    bool after = false;
    for (const std::shared_ptr<View>& sibling : siblings) {
        if (sibling.get() == &view) {
            after = true;
            continue;
        }
        if (after && sibling->mPeer && sibling->mPeer->widget()) {
            w->stackUnder(sibling->mPeer->widget());
            break;
        }
    }
    View* root = &view;
    while (root->superview())
        root = root->superview();
    updateFocusOrder(*root);
}

void ViewPeer::detach(View& view) {
    if (!view.mPeer) return;
    for (const std::shared_ptr<View>& sub : view.mSubviews)
        detach(*sub);
    view.mPeer.reset();
}

void ViewPeer::updateFocusOrder(View& root) {
    std::vector<QWidget*> chain;
    collectPeers(root, chain);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ViewPeer::syncGeometry() {
    QWidget* w = widget();
    if (!w) return;
    const Rect f = mView.frame();
    const View* superview = mView.superview();
    double x = f.x();
    double top = 0;
    if (!superview)
        x = 0;  // the frame view fills its window
    else
        top = superview->isFlipped() ? f.y() : superview->frame().height() - f.maxY();
    w->setGeometry(qt::toPixels(x), qt::toPixels(top), std::max(0, qt::toPixels(f.width())),
                   std::max(0, qt::toPixels(f.height())));
}

void ViewPeer::syncState() {
    QWidget* w = widget();
    if (!w) return;
    w->setToolTip(qt::toQString(mView.toolTip()));
    if (!mView.accessibilityLabel().empty())
        w->setAccessibleName(qt::toQString(mView.accessibilityLabel()));
    const auto* control = dynamic_cast<const Control*>(&mView);
    const bool usable = !mView.isHidden() && (!control || control->isEnabled());
    QWidget* top = w->window();
    // A focused control that is disabled or hidden keeps its place as first
    // responder: the window holds the focus meanwhile (so the toolkit does
    // not pass it to a control the user did not aim at) and gives it back
    // once the control can take it again.
    if (!usable && top != w && top->focusWidget() == w) top->setFocus(Qt::OtherFocusReason);
    if (control) w->setEnabled(control->isEnabled());
    syncContent();
    w->setFocusPolicy(mView.acceptsFirstResponder() ? acceptingFocusPolicy() : Qt::NoFocus);
    w->setVisible(!mView.isHidden() && showsSomething());
    Window* window = mView.window();
    if (usable && window && window->firstResponder() == &mView && top != w &&
        (top->focusWidget() == top || !top->focusWidget()))
        w->setFocus(Qt::OtherFocusReason);
    w->update();
}

void ViewPeer::update() {
    if (QWidget* w = widget()) w->update();
}

void ViewPeer::updateTree() {
    QWidget* w = widget();
    if (!w) return;
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>())
        child->update();
}

}  // namespace platform

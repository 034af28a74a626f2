#include "ui/windows/MCBasePanel.h"

#include <algorithm>
#include <any>

#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/WindowController.h"
#include "ui/MCStatusCenter.h"
#include "ui/windows/MCPanelTitleBarBackgroundView.h"

using platform::Application;
using platform::Color;
using platform::Drawer;
using platform::NotificationCenter;
using platform::Rect;
using platform::View;
using platform::Window;

namespace {

// The context of every observation a panel registers; callbacks with any
// other context are not the panel's.
char MCBasePanelKVOContext;
void* const kContext = &MCBasePanelKVOContext;

// The key under which a panel keeps whether a drawer was open.
const char wasDrawerOpenKey = 0;

bool isPre1010System() {
    return !platform::SystemVersion::current().isAtLeast(10, 10);
}

bool windowStillExists(const Window* window) {
    const std::vector<Window*>& all = Application::shared().windows();
    return window && std::find(all.begin(), all.end(), window) != all.end();
}

}  // namespace

MCBasePanel::~MCBasePanel() {
    if (mObservingTitle) removeObserver(this, "title", kContext);
    if (mAwoken) {
        MCStatusCenter::shared()->removeObserver(this, "isApplicationActive", kContext);
        // The observed window may have gone before this panel.
        if (windowStillExists(mObservedMainWindow))
            mObservedMainWindow->removeObserver(this, "attachedSheet", kContext);
        Application::shared().removeObserver(this, "modalWindow", kContext);
        removeObserver(this, "frame", kContext);
    }
    NotificationCenter::defaultCenter().removeObserver(this);
    // Drawers that outlive the panel no longer report to it.
    for (const std::shared_ptr<Drawer>& drawer : drawers())
        if (drawer->delegate() == this) drawer->setDelegate(nullptr);
}

void MCBasePanel::awakeFromNib() {
    // Observations are registered once, so that one removal ends each.
    if (mAwoken) return;
    mAwoken = true;
    customizeTitleBar();
    setCollectionBehavior(collectionBehavior() | Managed | ParticipatesInCycle);
    setLevel(platform::windowLevelForKey(platform::WindowLevelKey::Floating));

    MCStatusCenter::shared()->addObserver(this, "isApplicationActive", kContext);
    mObservedMainWindow = appMainWindow();
    if (mObservedMainWindow) mObservedMainWindow->addObserver(this, "attachedSheet", kContext);
    Application& app = Application::shared();
    app.addObserver(this, "modalWindow", kContext);
    addObserver(this, "frame", kContext);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(
        this, Application::kWillHideNotification, &app,
        [this](const platform::Notification& n) { applicationWillHideNotification(n); });
    center.addObserver(
        this, Application::kDidHideNotification, &app,
        [this](const platform::Notification& n) { applicationDidHideNotification(n); });
    center.addObserver(
        this, Application::kDidUnhideNotification, &app,
        [this](const platform::Notification& n) { applicationDidUnhideNotification(n); });
}

void MCBasePanel::customizeTitleBar() {
    if (!isPre1010System()) return;
    View* frameView = contentView() ? contentView()->superview() : nullptr;
    if (mTitleLabel) {
        mTitleLabel->removeFromSuperview();
        mTitleLabel.reset();
    }
    const double h = frameView ? frameView->bounds().height() : 0;
    const double w = frameView ? frameView->bounds().width() : 0;

    auto label = std::make_shared<platform::TextField>(Rect(0, h - 18, w, 15));
    label->setAutoresizingMask(View::WidthSizable | View::MinYMargin);
    label->setWantsLayer(true);
    label->setAlignment(platform::TextAlignment::Center);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(false);
    label->setRefusesFirstResponder(true);
    label->setFont(platform::Font::labelFont(11));
    label->setStringValue(title());
    mTitleLabel = label;
    updateTitleLabelTextColor();
    if (frameView) frameView->addSubview(label, View::Order::Below, nullptr);

    if (!mObservingTitle) {
        addObserver(this, "title", kContext);
        mObservingTitle = true;
    }

    auto background = std::make_shared<MCPanelTitleBarBackgroundView>(Rect(0, h - 19, w, 19));
    background->setAutoresizingMask(View::WidthSizable | View::MinYMargin);
    if (frameView) frameView->addSubview(background, View::Order::Below, nullptr);
}

void MCBasePanel::updateTitleLabelTextColor() {
    if (!isPre1010System() || !mTitleLabel) return;
    mTitleLabel->setTextColor(isKeyWindow() || isMainWindow() ? Color::white()
                                                              : Color::lightGray());
}

Window* MCBasePanel::appMainWindow() const {
    const Application& app = Application::shared();
    Window* window = app.mainWindow();
    platform::ApplicationDelegate* delegate = app.delegate();
    if (auto* owner = dynamic_cast<platform::WindowProviding*>(delegate)) {
        window = owner->window();
    } else if (auto* controlled = dynamic_cast<platform::WindowControllerProviding*>(delegate)) {
        platform::WindowController* controller = controlled->windowController();
        window = controller ? controller->window() : nullptr;
    }
    return window;
}

void MCBasePanel::updateWindowLevel() {
    const Application& app = Application::shared();
    Window* main = appMainWindow();
    const bool floating = MCStatusCenter::shared()->isApplicationActive() &&
                          !(main && main->attachedSheet()) && !app.modalWindow() &&
                          screen() == (main ? main->screen() : nullptr);
    setLevel(platform::windowLevelForKey(floating ? platform::WindowLevelKey::Floating
                                                  : platform::WindowLevelKey::Normal));
}

void MCBasePanel::addToWindowMenu() {
    Application::shared().addWindowsItem(this, title(), false);
}

void MCBasePanel::observeValueForKeyPath(const std::string& keyPath, platform::Object*,
                                         void* context) {
    if (context != kContext) return;
    if (keyPath == "title") {
        if (mTitleLabel) mTitleLabel->setStringValue(title());
        Application::shared().changeWindowsItem(this, title(), false);
        return;
    }
    updateWindowLevel();
}

void MCBasePanel::becomeKeyWindow() {
    Panel::becomeKeyWindow();
    updateTitleLabelTextColor();
    addToWindowMenu();
}

void MCBasePanel::resignKeyWindow() {
    Panel::resignKeyWindow();
    updateTitleLabelTextColor();
}

void MCBasePanel::becomeMainWindow() {
    Panel::becomeMainWindow();
    updateTitleLabelTextColor();
    addToWindowMenu();
}

void MCBasePanel::resignMainWindow() {
    Panel::resignMainWindow();
    updateTitleLabelTextColor();
}

void MCBasePanel::orderFront() {
    Panel::orderFront();
    restoreDrawerStatus();
}

void MCBasePanel::orderOut() {
    Panel::orderOut();
    saveDrawerStatus();
    closeDrawers();
}

void MCBasePanel::applicationWillHideNotification(const platform::Notification&) {
    saveDrawerStatus();
}

void MCBasePanel::applicationDidHideNotification(const platform::Notification&) {
    closeDrawers();
}

void MCBasePanel::applicationDidUnhideNotification(const platform::Notification&) {
    restoreDrawerStatus();
}

bool MCBasePanel::wasDrawerOpen() const {
    return associated<bool>(&wasDrawerOpenKey).value_or(false);
}

void MCBasePanel::setWasDrawerOpen(bool open) {
    setAssociatedValue(&wasDrawerOpenKey, std::any(open));
}

void MCBasePanel::saveDrawerStatus() {
    bool open = false;
    for (const std::shared_ptr<Drawer>& drawer : drawers()) {
        drawer->setDelegate(this);
        if (drawer->state() == Drawer::Open) open = true;
    }
    setWasDrawerOpen(open);
}

void MCBasePanel::closeDrawers() {
    for (const std::shared_ptr<Drawer>& drawer : drawers())
        drawer->close();
}

void MCBasePanel::restoreDrawerStatus() {
    if (!wasDrawerOpen()) return;
    for (const std::shared_ptr<Drawer>& drawer : drawers())
        drawer->open();
}

namespace {

Window* drawerContentWindow(const platform::Notification& notification) {
    auto* drawer = dynamic_cast<Drawer*>(notification.object);
    View* content = drawer ? drawer->contentView() : nullptr;
    return content ? content->window() : nullptr;
}

}  // namespace

void MCBasePanel::drawerWillOpen(const platform::Notification& notification) {
    if (Window* w = drawerContentWindow(notification)) w->setAlphaValue(1.0);
}

void MCBasePanel::drawerWillClose(const platform::Notification& notification) {
    if (Window* w = drawerContentWindow(notification)) w->setAlphaValue(0.0);
}

void MCAutoQuitPanel::close() {
    MCBasePanel::close();
    Application::shared().terminate(nullptr);
}

#include "platform/ui/Window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

int windowLevelForKey(WindowLevelKey key) {
    return key == WindowLevelKey::Floating ? kFloatingWindowLevel : kNormalWindowLevel;
}

namespace {

void collectViews(View* view, std::vector<View*>& out) {
    if (!view) return;
    out.push_back(view);
    for (const std::shared_ptr<View>& sub : view->subviews())
        collectViews(sub.get(), out);
}

// A button that takes `key`, among the shown views under `view`.
Button* buttonForKey(View* view, std::string_view key) {
    if (!view || view->isHidden()) return nullptr;
    if (auto* button = dynamic_cast<Button*>(view))
        if (button->isEnabled() && button->keyEquivalent() == key) return button;
    for (const std::shared_ptr<View>& sub : view->subviews())
        if (Button* found = buttonForKey(sub.get(), key)) return found;
    return nullptr;
}

// What assistive technologies are told a toolkit window is: a frame, or a
// dialog for a window that belongs to another; named by its title.
constexpr const char* kRoleProperty = "platformWindowRole";

class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* windowAccessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow()) return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new WindowAccessible(
        widget, role.toString() == "dialog" ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

struct Window::Native {
    class Host;
    // Deleted by the window, or by the toolkit with a transient parent's window.
    QPointer<Host> host;
    ~Native();
};

// The toolkit window that shows a Window: holds the frame view's widget,
// turns the window manager's requests and the keys no widget took into the
// model's, and reports moves and resizes.
class Window::Native::Host : public QWidget {
public:
    explicit Host(Window* window) : mWindow(window), body(new QWidget(this)) {
        static const bool installed = [] {
            QAccessible::installFactory(windowAccessibleFactory);
            return true;
        }();
        (void)installed;
    }
    bool syncing = false;
    Window* mWindow;
    // The frame view's widget lies in the body, under the menu bar if any.
    QWidget* body;
    QPointer<QMenuBar> bar;
    bool decorationsSeen = false;

    // What the window manager adds round the window, once it has been shown.
    QMargins decorations() const {
        if (!isVisible()) return {};
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    }

    // The height the menu bar takes above the window's frame.
    int barHeight() const { return bar ? bar->sizeHint().height() : 0; }
    void layoutChildren() {
        const int top = barHeight();
        if (bar) bar->setGeometry(0, 0, width(), top);
        body->setGeometry(0, top, width(), std::max(0, height() - top));
    }

protected:
    // Every key the focused widget did not take enters the model here.
    void keyPressEvent(QKeyEvent* e) override {
        if (!mWindow) return QWidget::keyPressEvent(e);
        Event event =
            keyEventFromToolkit(true, e->key(), e->modifiers(), e->text().toStdU16String());
        event.isARepeat = e->isAutoRepeat();
        event.window = mWindow;
        mWindow->dispatchKeyDown(event);
    }
    // While the window holds the focus for a disabled or hidden first
    // responder, Tab goes on from that responder.
    bool focusNextPrevChild(bool next) override {
        QWidget* from = focusWidget() == this ? responderWidget() : nullptr;
        for (QWidget* w = from; w;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w == from) break;
            if (w->window() == this && w != this && (w->focusPolicy() & Qt::TabFocus) &&
                w->isEnabled() && w->isVisibleTo(this)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return QWidget::focusNextPrevChild(next);
    }
    void changeEvent(QEvent* e) override {
        if (mWindow && e->type() == QEvent::ActivationChange && isActiveWindow())
            mWindow->makeKeyWindow();
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent*) override { report(); }
    void resizeEvent(QResizeEvent*) override {
        layoutChildren();
        report();
    }
    void closeEvent(QCloseEvent* e) override {
        // The model decides: closing orders the window out, never destroys it.
        e->ignore();
        if (!syncing && mWindow) mWindow->performClose();
    }

private:
    QWidget* responderWidget() const {
        const View* responder = mWindow ? mWindow->firstResponder() : nullptr;
        return responder && responder->peer() ? responder->peer()->widget() : nullptr;
    }
    void report() {
        if (syncing || !mWindow) return;
        // Once the window manager's decorations are known, the whole frame
        // is kept inside the screen's work area.
        if (!decorationsSeen && isVisible() && frameGeometry() != geometry()) {
            decorationsSeen = true;
            mWindow->constrainFrameToScreen();
        }
        const QRect g = geometry();
        mWindow->setFrameFromToolkit(Rect(g.x(), qt::toolkitScreenY(g.y() + g.height()), g.width(),
                                          std::max(0, g.height() - barHeight())));
    }
};

Window::Native::~Native() {
    if (Host* h = host.data()) {
        h->mWindow = nullptr;
        delete h;
    }
}

Window::Window(const Rect& frame, unsigned styleMask)
    : mFrame(frame),
      mStyleMask(styleMask),
      mFrameView(std::make_shared<View>(Rect(Point{}, frame.size))) {
    mFrameView->setWindow(this);
    setContentView(std::make_shared<View>());
    Application::shared().windowCreated(this);
}

Window::~Window() {
    // Windows that belonged to this one stand alone from now on.
    for (Window* w : std::vector<Window*>(Application::shared().windows()))
        if (w->mTransientParent == this) w->setTransientParent(nullptr);
    Application::shared().windowDestroyed(this);
    if (mSheetParent) {
        mSheetParent->mAttachedSheet = nullptr;
        mSheetParent->didChangeValueForKey("attachedSheet");
    }
    if (mAttachedSheet) mAttachedSheet->mSheetParent = nullptr;
    for (const std::shared_ptr<Drawer>& d : mDrawers)
        d->mParent = nullptr;
    // Views that live on elsewhere forget this window.
    mFrameView->setWindow(nullptr);
    mNative.reset();
}

void Window::setFrame(const Rect& frame) {
    mFrame = frame;
    mFrameView->setFrame(Rect(Point{}, frame.size));
    pushToToolkit();
    didChangeValueForKey("frame");
}

void Window::setFrameFromToolkit(const Rect& frame) {
    if (frame == mFrame) return;
    mFrame = frame;
    mFrameView->setFrame(Rect(Point{}, frame.size));
    didChangeValueForKey("frame");
}

void Window::setTitle(std::string_view title) {
    mTitle = std::string(title);
    pushToToolkit();
    didChangeValueForKey("title");
}

void Window::setLevel(int level) {
    mLevel = level;
    pushToToolkit();
}

void Window::setAlphaValue(double alpha) {
    mAlpha = std::clamp(alpha, 0.0, 1.0);
    pushToToolkit();
}

void Window::setContentView(std::shared_ptr<View> view) {
    if (mContentView) mContentView->removeFromSuperview();
    mContentView = std::move(view);
    if (!mContentView) return;
    mContentView->setFrame(mFrameView->bounds());
    mContentView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    mFrameView->addSubview(mContentView);
}

void Window::orderFront() {
    const bool wasVisible = mVisible;
    mVisible = true;
    realize();
    if (!wasVisible) {
        // A dialog opens over the middle of the window it belongs to.
        if (mTransientParent && mTransientParent->isVisible()) {
            const Rect parent = mTransientParent->frame();
            setFrame(Rect(parent.midX() - mFrame.width() * 0.5,
                          parent.midY() - mFrame.height() * 0.5, mFrame.width(), mFrame.height()));
        }
        constrainFrameToScreen();
    }
    if (Native::Host* host = mNative ? mNative->host.data() : nullptr) {
        host->show();
        // Platforms without window stacking (offscreen, minimal) only warn.
        const QString platformName = QGuiApplication::platformName();
        if (platformName != "offscreen" && platformName != "minimal") host->raise();
    }
}

void Window::orderOut() {
    mVisible = false;
    if (Native::Host* host = mNative ? mNative->host.data() : nullptr) host->hide();
    Application::shared().windowOrderedOut(this);
}

void Window::performClose() {
    if (!(mStyleMask & Closable) || !windowShouldClose()) return;
    close();
}

void Window::miniaturize() {
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (host && mVisible && (mStyleMask & Miniaturizable)) host->showMinimized();
}

void Window::setFullScreen(bool fullScreen) {
    mFullScreen = fullScreen;
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (!host || !mVisible) return;
    if (fullScreen)
        host->showFullScreen();
    else
        host->showNormal();
}

bool Window::performKeyEquivalent(std::string_view key) {
    Button* button = buttonForKey(mFrameView.get(), key);
    if (!button) return false;
    button->performClick();
    return true;
}

void Window::cancelOperation() {
    if (mTransientParent) performClose();
}

void Window::setMinSize(Size size) {
    mMinSize = Size{std::max(0.0, size.width), std::max(0.0, size.height)};
    pushToToolkit();
}

void Window::setTransientParent(Window* parent) {
    if (parent == this) return;
    mTransientParent = parent;
    installMenuBar();
}

void Window::activateOnScreen() {
    if (!mVisible) orderFront();
    if (Native::Host* host = mNative ? mNative->host.data() : nullptr) {
        if (host->isMinimized()) host->showNormal();
        const QString platformName = QGuiApplication::platformName();
        if (platformName != "offscreen" && platformName != "minimal") host->raise();
        host->activateWindow();
    }
    makeKeyWindow();
    if (canBecomeMainWindow()) makeMainWindow();
}

void Window::constrainFrameToScreen() {
    const QScreen* screen = nullptr;
    if (qGuiApp) {
        const QPoint centre(qt::toPixels(mFrame.midX()),
                            qt::toPixels(qt::toolkitScreenY(mFrame.midY())));
        screen = QGuiApplication::screenAt(centre);
        if (!screen) screen = QGuiApplication::primaryScreen();
    }
    if (!screen) return;
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    const QRect area = screen->availableGeometry() - (host ? host->decorations() : QMargins());
    if (area.isEmpty()) return;
    // In the toolkit's coordinates: y from the top of the first screen. The
    // menu bar lies above the frame.
    const double bar = host ? host->barHeight() : 0;
    const double areaTop = area.top() + bar;
    const double areaHeight = std::max(0.0, area.height() - bar);
    double w = std::max(std::min(mFrame.width(), double(area.width())), mMinSize.width);
    double h = std::max(std::min(mFrame.height(), areaHeight), mMinSize.height);
    double x = mFrame.x();
    double top = qt::toolkitScreenY(mFrame.maxY());
    x = std::max(double(area.left()), std::min(x, area.left() + area.width() - w));
    top = std::max(areaTop, std::min(top, areaTop + areaHeight - h));
    const Rect constrained(x, qt::toolkitScreenY(top + h), w, h);
    if (constrained != mFrame) setFrame(constrained);
}

void Window::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
    if (canBecomeMainWindow()) makeMainWindow();
}

void Window::close() {
    NotificationCenter::defaultCenter().postNotification(kWillCloseNotification, this);
    orderOut();
    Application::shared().windowClosed(this);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}
bool Window::isMainWindow() const {
    return Application::shared().mainWindow() == this;
}

void Window::makeKeyWindow() {
    if (!canBecomeKeyWindow()) return;
    Application::shared().setKeyWindow(this);
    if (mNative && mNative->host && mVisible) mNative->host->activateWindow();
}

void Window::makeMainWindow() {
    if (canBecomeMainWindow()) Application::shared().setMainWindow(this);
}

void Window::becomeKeyWindow() {
    NotificationCenter::defaultCenter().postNotification(kDidBecomeKeyNotification, this);
}

void Window::resignKeyWindow() {
    NotificationCenter::defaultCenter().postNotification(kDidResignKeyNotification, this);
}

Screen* Window::screen() const {
    return Screen::screenForRect(mFrame);
}

bool Window::beginSheet(Window* sheet) {
    if (!sheet || sheet == this || mAttachedSheet || sheet->mSheetParent) return false;
    mAttachedSheet = sheet;
    sheet->mSheetParent = this;
    // Hanging from the top edge, centred.
    const Rect s = sheet->frame();
    sheet->setFrame(
        Rect(mFrame.midX() - s.width() * 0.5, mFrame.maxY() - s.height(), s.width(), s.height()));
    sheet->orderFront();
    didChangeValueForKey("attachedSheet");
    return true;
}

void Window::endSheet(Window* sheet) {
    if (!sheet || mAttachedSheet != sheet) return;
    mAttachedSheet = nullptr;
    sheet->mSheetParent = nullptr;
    sheet->orderOut();
    didChangeValueForKey("attachedSheet");
}

void Window::addDrawer(std::shared_ptr<Drawer> drawer) {
    if (!drawer || drawer->mParent) return;
    drawer->mParent = this;
    mDrawers.push_back(std::move(drawer));
}

bool Window::makeFirstResponder(View* view) {
    if (view != mFirstResponder) {
        if (view && view->window() != this) return false;
        if (mFirstResponder && !mFirstResponder->resignFirstResponder()) return false;
        mFirstResponder = nullptr;
        if (view && (!view->acceptsFirstResponder() || !view->becomeFirstResponder())) return false;
        mFirstResponder = view;
    }
    focusFirstResponder();
    return true;
}

void Window::focusFirstResponder() {
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (!host) return;
    // The responder's widget, or the window itself while that cannot take
    // the focus (it gets it back when it can: ViewPeer::syncState).
    QWidget* target = host;
    if (QWidget* w = mFirstResponder && mFirstResponder->peer() ? mFirstResponder->peer()->widget()
                                                                : nullptr;
        w && w->isEnabled() && w->isVisibleTo(host))
        target = w;
    if (host->focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
}

void Window::dispatchKeyDown(const Event& event) {
    if (mFirstResponder)
        mFirstResponder->keyDown(event);
    else
        keyDown(event);
}

void Window::keyDown(const Event& event) {
    if (event.isARepeat) return;
    const unsigned modifiers =
        event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask | ShiftKeyMask);
    const std::u16string& keys = event.charactersIgnoringModifiers;
    const char16_t key = keys.size() == 1 ? keys[0] : 0;
    if (modifiers == 0) {
        switch (key) {
            case kCarriageReturnCharacter:
            case kEnterCharacter:
                performKeyEquivalent("\r");
                return;
            case kEscapeCharacter:
                if (!performKeyEquivalent("\x1b")) cancelOperation();
                return;
            case kF1FunctionKey + 9:  // F10: the menu, from the keyboard
                openMenuFromKeyboard();
                return;
            default:
                break;
        }
    }
    // Ctrl+W, and Ctrl+F4 as the desktops have it.
    if (modifiers == CommandKeyMask && (key == u'w' || key == kF1FunctionKey + 3)) {
        performClose();
        return;
    }
    Application::shared().performKeyEquivalent(event);
}

void Window::openMenuFromKeyboard() {
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (host && host->bar && !host->bar->actions().isEmpty()) {
        host->bar->setActiveAction(host->bar->actions().first());
        return;
    }
    // A window without a menu bar opens the application menu at its top left.
    std::shared_ptr<Menu> menu = Application::shared().mainMenu();
    if (menu && menu->numberOfItems() > 0 && menu->itemAtIndex(0)->submenu())
        menu = menu->itemAtIndex(0)->submenu();
    if (menu) menu->popUp(Point{mFrame.x(), mFrame.maxY()});
}

void Window::viewLeftWindow(View* view) {
    if (mFirstResponder == view) mFirstResponder = nullptr;
}

void Window::dispatchMouseDown(Point location, bool rightButton) {
    View* hit = mFrameView->hitTest(location);
    if (!hit) return;
    Event e;
    e.type = rightButton ? Event::Type::RightMouseDown : Event::Type::LeftMouseDown;
    e.locationInWindow = location;
    e.window = this;
    e.clickCount = 1;
    if (rightButton)
        hit->rightMouseDown(e);
    else
        hit->mouseDown(e);
}

bool Window::isTrackingAreaActive(const TrackingArea& area) const {
    const unsigned o = area.options();
    const Application& app = Application::shared();
    if (o & TrackingArea::ActiveAlways) return true;
    if ((o & TrackingArea::ActiveInActiveApp) && app.isActive()) return true;
    if ((o & TrackingArea::ActiveInKeyWindow) && app.isActive() && isKeyWindow()) return true;
    if ((o & TrackingArea::ActiveWhenFirstResponder) && mFirstResponder &&
        static_cast<Object*>(mFirstResponder) == area.owner())
        return true;
    return false;
}

void Window::dispatchMouseMoved(Point location) {
    struct Pending {
        std::weak_ptr<View> owner;
        std::shared_ptr<TrackingArea> area;
        Event::Type type;
    };
    std::vector<Pending> pending;
    std::vector<View*> views;
    collectViews(mFrameView.get(), views);
    for (View* view : views) {
        const Point local = view->convertPointFromView(location, nullptr);
        for (const std::shared_ptr<TrackingArea>& area : view->trackingAreas()) {
            if (!isTrackingAreaActive(*area)) continue;
            auto* owner = dynamic_cast<View*>(area->owner());
            const bool inside = area->rect().containsPoint(local, view->isFlipped());
            const std::weak_ptr<View> weakOwner =
                owner ? owner->weak_from_this() : std::weak_ptr<View>();
            if (inside != area->isInside()) {
                area->setInside(inside);
                if (area->options() & TrackingArea::MouseEnteredAndExited)
                    pending.push_back(
                        {weakOwner, area,
                         inside ? Event::Type::MouseEntered : Event::Type::MouseExited});
            }
            if (inside && (area->options() & TrackingArea::MouseMoved))
                pending.push_back({weakOwner, area, Event::Type::MouseMoved});
        }
    }
    // Delivered once every area has been looked at: handlers may rebuild areas.
    for (const Pending& p : pending) {
        const std::shared_ptr<View> owner = p.owner.lock();
        if (!owner) continue;
        Event e;
        e.type = p.type;
        e.locationInWindow = location;
        e.window = this;
        e.trackingArea = p.area.get();
        switch (p.type) {
            case Event::Type::MouseEntered:
                owner->mouseEntered(e);
                break;
            case Event::Type::MouseExited:
                owner->mouseExited(e);
                break;
            default:
                owner->mouseMoved(e);
                break;
        }
    }
}

void Window::dispatchMouseExitedWindow() {
    std::vector<std::pair<std::weak_ptr<View>, std::shared_ptr<TrackingArea>>> pending;
    std::vector<View*> views;
    collectViews(mFrameView.get(), views);
    for (View* view : views) {
        for (const std::shared_ptr<TrackingArea>& area : view->trackingAreas()) {
            if (!area->isInside()) continue;
            area->setInside(false);
            auto* owner = dynamic_cast<View*>(area->owner());
            if (owner && (area->options() & TrackingArea::MouseEnteredAndExited))
                pending.emplace_back(owner->weak_from_this(), area);
        }
    }
    for (const auto& [weakOwner, area] : pending) {
        if (const std::shared_ptr<View> owner = weakOwner.lock()) {
            Event e;
            e.type = Event::Type::MouseExited;
            e.window = this;
            e.trackingArea = area.get();
            owner->mouseExited(e);
        }
    }
}

bool Window::isRealized() const {
    return mNative != nullptr;
}

void Window::viewNeedsDisplay(View*) {
    if (mNative && mNative->host) mNative->host->update();
}

void Window::realize() {
    if (mNative || !Application::hasToolkit()) return;
    mNative = std::make_unique<Native>();
    mNative->host = new Native::Host(this);
    pushToToolkit();
    ViewPeer::attach(*mFrameView, mNative->host->body);
    ViewPeer::updateFocusOrder(*mFrameView);
    installMenuBar();
}

void Window::installMenuBar() {
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (!host) return;
    const std::shared_ptr<Menu> menu = Application::shared().mainMenu();
    // The application's own windows show the menu bar; dialogs, panels and
    // utility windows do not.
    const bool wants = menu && (mStyleMask & Titled) && !(mStyleMask & UtilityWindow) &&
                       !mTransientParent && !dynamic_cast<Panel*>(this);
    if (!wants) {
        delete host->bar.data();
    } else {
        if (!host->bar) host->bar = new QMenuBar(host);
        qt::fillMenuBar(*host->bar, menu);
        host->bar->show();
    }
    pushToToolkit();
    host->layoutChildren();
}

void Window::pushToToolkit() {
    Native::Host* hostPointer = mNative ? mNative->host.data() : nullptr;
    if (!hostPointer) return;
    Native::Host& host = *hostPointer;
    host.syncing = true;
    Qt::WindowFlags flags = Qt::Window;
    if (mStyleMask == Borderless) flags |= Qt::FramelessWindowHint;
    if (mStyleMask & UtilityWindow) flags = (flags & ~Qt::Window) | Qt::Tool;
    // A window that belongs to another is that window's dialog.
    QWidget* parent = mTransientParent && mTransientParent->mNative
                          ? mTransientParent->mNative->host.data()
                          : nullptr;
    if (parent && !(mStyleMask & UtilityWindow)) flags = (flags & ~Qt::Window) | Qt::Dialog;
    host.setProperty(kRoleProperty, mTransientParent ? "dialog" : "frame");
    if (mLevel > kNormalWindowLevel) flags |= Qt::WindowStaysOnTopHint;
    // Only the flags set here count: the toolkit adds its default title-bar
    // hints when it creates the window, and a change of flags hides the
    // window and makes it anew (a shown window would be unmapped and mapped
    // again at every move).
    const Qt::WindowFlags decided =
        Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if ((host.windowFlags() & decided) != flags || host.parentWidget() != parent) {
        const bool shown = host.isVisible();
        host.setParent(parent, flags);
        if (shown) host.show();
    }
    host.setWindowTitle(QString::fromStdString(mTitle));
    host.setWindowOpacity(mAlpha);
    // The menu bar sits above the frame.
    const int bar = host.barHeight();
    const int w = std::max(1, qt::toPixels(mFrame.width()));
    const int h = std::max(1, qt::toPixels(mFrame.height())) + bar;
    if (mStyleMask & Resizable) {
        host.setMinimumSize(qt::toPixels(mMinSize.width), qt::toPixels(mMinSize.height) + bar);
        host.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        host.setFixedSize(w, h);
    }
    host.resize(w, h);
    const QPoint place(qt::toPixels(mFrame.x()),
                       qt::toPixels(qt::toolkitScreenY(mFrame.maxY())) - bar);
    if (host.geometry().topLeft() != place) {
        // Placed by its outer frame, so that a window manager keeps the title
        // bar where it was meant to be; the decorations' size is known once
        // the window has been shown.
        const QMargins decorations = host.decorations();
        host.move(place - QPoint(decorations.left(), decorations.top()));
    }
    host.syncing = false;
}

}  // namespace platform

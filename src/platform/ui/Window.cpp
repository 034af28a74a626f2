#include "platform/ui/Window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Drawer.h"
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

// Toolkit geometry is in whole pixels within a sane range.
int toPixels(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

// Top of the primary screen in Qt's coordinates, where our y = 0 lies at its bottom.
double primaryScreenBottom() {
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().y() + s->geometry().height() : 0;
}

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

// The toolkit's shortcut for a menu key equivalent: Ctrl with the key, and
// Shift for an upper-case letter.
QKeySequence shortcutFor(const std::string& key) {
    if (key.size() != 1 || !std::isgraph(static_cast<unsigned char>(key[0]))) return {};
    const char c = key[0];
    const bool upper = std::isupper(static_cast<unsigned char>(c));
    return QKeySequence(QString(upper ? "Ctrl+Shift+" : "Ctrl+") +
                        QChar(std::toupper(static_cast<unsigned char>(c))));
}

}  // namespace

struct Window::Native {
    class Host;
    // Deleted by the window, or by the toolkit with a transient parent's window.
    QPointer<Host> host;
    ~Native();
};

// The toolkit window that shows a Window: holds the frame view's widget,
// turns the window manager's requests and the window's keys into the
// model's, and reports moves and resizes.
class Window::Native::Host : public QWidget {
public:
    explicit Host(Window* window) : mWindow(window) {
        // Ctrl+W on every desktop, and the desktop's own close keys.
        QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
        if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
        for (const QKeySequence& keys : closeKeys) {
            auto* close = new QShortcut(keys, this);
            QObject::connect(close, &QShortcut::activated, [this] {
                if (mWindow) mWindow->performClose();
            });
        }
    }
    bool syncing = false;
    Window* mWindow;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!mWindow || e->modifiers() & ~(Qt::KeypadModifier)) return QWidget::keyPressEvent(e);
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!mWindow->performKeyEquivalent("\r")) e->ignore();
                return;
            case Qt::Key_Escape:
                if (!mWindow->performKeyEquivalent("\x1b")) mWindow->cancelOperation();
                return;
            case Qt::Key_F10:
                // The application menu, from the keyboard.
                if (const std::shared_ptr<Menu> menu = Application::shared().mainMenu())
                    menu->popUp(Point{mWindow->frame().x(), mWindow->frame().maxY()});
                return;
            default:
                QWidget::keyPressEvent(e);
        }
    }
    void changeEvent(QEvent* e) override {
        if (mWindow && e->type() == QEvent::ActivationChange && isActiveWindow())
            mWindow->makeKeyWindow();
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent*) override { report(); }
    void resizeEvent(QResizeEvent*) override { report(); }
    void closeEvent(QCloseEvent* e) override {
        // The model decides: closing orders the window out, never destroys it.
        e->ignore();
        if (!syncing && mWindow) mWindow->performClose();
    }

private:
    void report() {
        if (syncing || !mWindow) return;
        const QRect g = geometry();
        const double bottom = primaryScreenBottom();
        mWindow->setFrameFromToolkit(
            Rect(g.x(), bottom - (g.y() + g.height()), g.width(), g.height()));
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
    if (!wasVisible) constrainFrameToScreen();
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
    pushToToolkit();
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
        const double bottom = primaryScreenBottom();
        const QPoint centre(toPixels(mFrame.midX()), toPixels(bottom - mFrame.midY()));
        screen = QGuiApplication::screenAt(centre);
        if (!screen) screen = QGuiApplication::primaryScreen();
    }
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty()) return;
    const double bottom = primaryScreenBottom();
    // In the toolkit's coordinates: y from the top of the first screen.
    double w = std::max(std::min(mFrame.width(), double(area.width())), mMinSize.width);
    double h = std::max(std::min(mFrame.height(), double(area.height())), mMinSize.height);
    double x = mFrame.x();
    double top = bottom - mFrame.maxY();
    x = std::max(double(area.left()), std::min(x, area.left() + area.width() - w));
    top = std::max(double(area.top()), std::min(top, area.top() + area.height() - h));
    const Rect constrained(x, bottom - (top + h), w, h);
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
    if (view == mFirstResponder) return true;
    if (view && view->window() != this) return false;
    if (mFirstResponder && !mFirstResponder->resignFirstResponder()) return false;
    mFirstResponder = nullptr;
    if (view && (!view->acceptsFirstResponder() || !view->becomeFirstResponder())) return false;
    mFirstResponder = view;
    return true;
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
    ViewPeer::attach(*mFrameView, mNative->host);
    ViewPeer::updateFocusOrder(*mFrameView);
    installMenuShortcuts();
}

void Window::installMenuShortcuts() {
    Native::Host* host = mNative ? mNative->host.data() : nullptr;
    if (!host) return;
    for (QAction* action : host->actions()) {
        host->removeAction(action);
        delete action;
    }
    const std::shared_ptr<Menu> menu = Application::shared().mainMenu();
    if (!menu) return;
    for (long i = 0; i < menu->numberOfItems(); ++i) {
        const MenuItem* item = menu->itemAtIndex(i);
        const QKeySequence keys = shortcutFor(item->keyEquivalent());
        if (keys.isEmpty()) continue;
        auto* action = new QAction(QString::fromStdString(item->title()), host);
        action->setShortcut(keys);
        std::weak_ptr<Menu> weak = menu;
        std::weak_ptr<MenuItem> weakItem = menu->items()[static_cast<size_t>(i)];
        QObject::connect(action, &QAction::triggered, [weak, weakItem] {
            const std::shared_ptr<Menu> m = weak.lock();
            const std::shared_ptr<MenuItem> it = weakItem.lock();
            if (m && it) m->performActionForItemAtIndex(m->indexOfItem(it.get()));
        });
        host->addAction(action);
    }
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
    if (mLevel > kNormalWindowLevel) flags |= Qt::WindowStaysOnTopHint;
    if (host.windowFlags() != flags || host.parentWidget() != parent) {
        const bool shown = host.isVisible();
        host.setParent(parent, flags);
        if (shown) host.show();
    }
    host.setWindowTitle(QString::fromStdString(mTitle));
    host.setWindowOpacity(mAlpha);
    const double bottom = primaryScreenBottom();
    const int w = std::max(1, toPixels(mFrame.width()));
    const int h = std::max(1, toPixels(mFrame.height()));
    if (mStyleMask & Resizable) {
        host.setMinimumSize(toPixels(mMinSize.width), toPixels(mMinSize.height));
        host.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        host.setFixedSize(w, h);
    }
    host.setGeometry(toPixels(mFrame.x()), toPixels(bottom - (mFrame.y() + mFrame.height())), w, h);
    host.syncing = false;
}

}  // namespace platform

#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"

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

}  // namespace

struct Window::Native {
    class Host;
    std::unique_ptr<Host> host;
};

// The toolkit window that shows a Window: paints its view tree and turns the
// toolkit's input into the model's.
class Window::Native::Host : public QWidget {
public:
    explicit Host(Window* window) : mWindow(window) { setMouseTracking(true); }
    bool syncing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        std::unique_ptr<GraphicsContext> context = qt::contextForPainter(painter, height(), false);
        if (View* root = mWindow->frameView()) root->displayInContext(*context);
    }
    void mousePressEvent(QMouseEvent* e) override {
        mWindow->dispatchMouseDown(toBase(e->position()), e->button() == Qt::RightButton);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        mWindow->dispatchMouseMoved(toBase(e->position()));
    }
    void leaveEvent(QEvent*) override { mWindow->dispatchMouseExitedWindow(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) mWindow->makeKeyWindow();
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent*) override { report(); }
    void resizeEvent(QResizeEvent*) override { report(); }
    void closeEvent(QCloseEvent* e) override {
        // The model decides: closing orders the window out, never destroys it.
        e->ignore();
        if (!syncing) mWindow->close();
    }

private:
    Point toBase(const QPointF& p) const { return {p.x(), height() - p.y()}; }
    void report() {
        if (syncing) return;
        const QRect g = geometry();
        const double bottom = primaryScreenBottom();
        setFrame(Rect(g.x(), bottom - (g.y() + g.height()), g.width(), g.height()));
    }
    void setFrame(const Rect& r) { mWindow->setFrameFromToolkit(r); }
    Window* mWindow;
};

Window::Window(const Rect& frame, unsigned styleMask)
    : mFrame(frame),
      mStyleMask(styleMask),
      mFrameView(std::make_shared<View>(Rect(Point{}, frame.size))) {
    mFrameView->setWindow(this);
    setContentView(std::make_shared<View>());
    Application::shared().windowCreated(this);
}

Window::~Window() {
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
    mVisible = true;
    realize();
    if (mNative) {
        mNative->host->show();
        // Platforms without window stacking (offscreen, minimal) only warn.
        const QString platformName = QGuiApplication::platformName();
        if (platformName != "offscreen" && platformName != "minimal") mNative->host->raise();
    }
}

void Window::orderOut() {
    mVisible = false;
    if (mNative) mNative->host->hide();
    Application::shared().windowOrderedOut(this);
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
    if (mNative && mVisible) mNative->host->activateWindow();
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
    if (mNative) mNative->host->update();
}

void Window::realize() {
    if (mNative || !Application::hasToolkit()) return;
    mNative = std::make_unique<Native>();
    mNative->host = std::make_unique<Native::Host>(this);
    pushToToolkit();
}

void Window::pushToToolkit() {
    if (!mNative) return;
    Native::Host& host = *mNative->host;
    host.syncing = true;
    Qt::WindowFlags flags = Qt::Window;
    if (mStyleMask == Borderless) flags |= Qt::FramelessWindowHint;
    if (mStyleMask & UtilityWindow) flags = (flags & ~Qt::Window) | Qt::Tool;
    if (mLevel > kNormalWindowLevel) flags |= Qt::WindowStaysOnTopHint;
    if (host.windowFlags() != flags) {
        const bool shown = host.isVisible();
        host.setWindowFlags(flags);
        if (shown) host.show();
    }
    host.setWindowTitle(QString::fromStdString(mTitle));
    host.setWindowOpacity(mAlpha);
    const double bottom = primaryScreenBottom();
    host.setGeometry(toPixels(mFrame.x()), toPixels(bottom - (mFrame.y() + mFrame.height())),
                     std::max(1, toPixels(mFrame.width())), std::max(1, toPixels(mFrame.height())));
    host.syncing = false;
}

}  // namespace platform

// A scroll view on screen: the toolkit's scroll area, whose viewport holds
// the widgets of the clip view and the scrollers. The model scrolls: the
// wheel and touchpad reach the view's scrollWheel, keys its keyDown through
// the window, and the document view's widget moves with its frame.
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/Window.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// A wheel notch is 120 eighths of a degree and scrolls three lines.
constexpr double kNotch = 120;
constexpr double kLinesPerNotch = 3;

class ScrollAreaWidget : public PeerWidgetOf<QAbstractScrollArea> {
public:
    explicit ScrollAreaWidget(View* view) : PeerWidgetOf(view) {
        setFrameShape(QFrame::NoFrame);
        // The scrollers are views of their own, placed by the model.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        viewport()->setMouseTracking(true);
    }

protected:
    bool viewportEvent(QEvent* e) override {
        PeerEventScope scope;
        return QAbstractScrollArea::viewportEvent(e);
    }
    void paintEvent(QPaintEvent* e) override { paintView(*viewport(), e->rect()); }
    void wheelEvent(QWheelEvent* e) override {
        View* view = shownView();
        if (!view) return e->ignore();
        Event event;
        event.type = Event::Type::ScrollWheel;
        event.window = view->window();
        const QPoint pixels = e->pixelDelta();
        if (!pixels.isNull()) {
            event.scrollingDeltaX = pixels.x();
            event.scrollingDeltaY = pixels.y();
            event.hasPreciseScrollingDeltas = true;
        } else {
            event.scrollingDeltaX = e->angleDelta().x() / kNotch * kLinesPerNotch;
            event.scrollingDeltaY = e->angleDelta().y() / kNotch * kLinesPerNotch;
        }
        view->scrollWheel(event);
        e->accept();
    }
    // Keys go through the window to the first responder's keyDown.
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
    void mousePressEvent(QMouseEvent* e) override { forwardPress(*viewport(), e); }
    void mouseMoveEvent(QMouseEvent* e) override { forwardMove(*viewport(), e); }
};

class ScrollViewPeer : public ViewPeer {
public:
    ScrollViewPeer(ScrollView& view, ScrollAreaWidget* widget) : ViewPeer(view, widget) {}
    QWidget* childParent() const override {
        auto* area = static_cast<QAbstractScrollArea*>(widget());
        return area ? area->viewport() : nullptr;
    }
};

}  // namespace

void registerScrollViewPeer() {
    registerPeer<ScrollView, ScrollViewPeer, ScrollAreaWidget>();
}

}  // namespace platform

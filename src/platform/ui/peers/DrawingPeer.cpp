// A view that draws itself on screen: a plain widget painting the view's
// drawRect and forwarding the mouse. Drawing-only views stay out of the
// accessibility tree as far as a widget can.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>

#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// A view that draws itself.
class DrawingWidget : public PeerWidgetOf<QWidget> {
public:
    explicit DrawingWidget(View* view) : PeerWidgetOf(view) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent* e) override { paintView(*this, e->rect()); }
    void mousePressEvent(QMouseEvent* e) override { forwardPress(*this, e); }
    void mouseMoveEvent(QMouseEvent* e) override { forwardMove(*this, e); }
    void leaveEvent(QEvent*) override { forwardLeave(*this); }
};

// Drawing-only views stay out of the accessibility tree as far as a widget
// can: their widgets say they are invisible unless they hold controls. One
// that is named (an icon) is a picture with its name.
class DrawingAccessible : public QAccessibleWidget {
public:
    explicit DrawingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}
    QAccessible::Role role() const override {
        return named() ? QAccessible::Graphic : QAccessible::Pane;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!named() && !holdsControls(widget())) s.invisible = true;
        return s;
    }

private:
    bool named() const { return !widget()->accessibleName().isEmpty(); }
    static bool holdsControls(const QWidget* widget) {
        for (const QObject* child : widget->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (!w) continue;
            if (!dynamic_cast<const DrawingWidget*>(w) || holdsControls(w)) return true;
        }
        return false;
    }
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<DrawingWidget*>(widget)) return new DrawingAccessible(widget);
    return nullptr;
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

std::unique_ptr<ViewPeer> ViewPeer::makeDrawingPeer(View& view) {
    installAccessibleFactory();
    return std::make_unique<ViewPeer>(view, new DrawingWidget(&view));
}

}  // namespace platform

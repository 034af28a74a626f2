// Private to the platform layer: what every peer widget shares. A peer
// widget is the toolkit widget of one view; it knows the view until the peer
// goes, notes focus changes, paints the view's own drawing and forwards the
// mouse to the window. Main thread only.
#pragma once

#include <QWidget>

#include "platform/ui/Geometry.h"

class QEvent;
class QMouseEvent;

namespace platform {

class View;

// Peers deleted while one of their widgets handles an event go later: each
// peer widget's event() holds a scope.
struct PeerEventScope {
    PeerEventScope();
    ~PeerEventScope();
    // Whether a peer widget is handling an event now.
    static bool active();
};

class PeerWidget {
public:
    explicit PeerWidget(View* view) : mView(view) {}
    virtual ~PeerWidget() = default;
    View* shownView() const { return mView; }
    void forgetView() { mView = nullptr; }

protected:
    // What every peer widget does first with an event: a widget that gains
    // the keyboard focus makes its view the window's first responder.
    void noteEvent(QEvent* e);
    // Paints the view's own content (its subviews have widgets of their own).
    void paintView(QWidget& widget, const QRect& dirty);
    // A point of `widget` in its window's base coordinates (origin bottom left).
    static Point toWindowBase(QWidget& widget, const QPointF& local);
    void forwardPress(QWidget& widget, QMouseEvent* e);
    void forwardMove(QWidget& widget, QMouseEvent* e);
    void forwardLeave(QWidget& widget);

private:
    View* mView;
};

// A toolkit widget class made a peer widget: its events are handled inside
// a PeerEventScope, a gained focus noted first.
template <class Base>
class PeerWidgetOf : public Base, public PeerWidget {
public:
    explicit PeerWidgetOf(View* view) : PeerWidget(view) {}

protected:
    bool event(QEvent* e) override {
        PeerEventScope scope;
        noteEvent(e);
        return Base::event(e);
    }
};

}  // namespace platform

#include "platform/ui/peers/PeerWidget.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "platform/ui/QtBridge.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

int gEventDepth = 0;

// The alpha a view is drawn with: its own times its superviews'.
double effectiveAlpha(const View& view) {
    double alpha = 1.0;
    for (const View* v = &view; v; v = v->superview())
        alpha *= v->alphaValue();
    return alpha;
}

}  // namespace

PeerEventScope::PeerEventScope() {
    ++gEventDepth;
}

PeerEventScope::~PeerEventScope() {
    --gEventDepth;
}

bool PeerEventScope::active() {
    return gEventDepth > 0;
}

void PeerWidget::noteEvent(QEvent* e) {
    if (e->type() != QEvent::FocusIn || !mView) return;
    if (Window* window = mView->window(); window && window->firstResponder() != mView)
        window->makeFirstResponder(mView);
}

void PeerWidget::paintView(QWidget& widget, const QRect& dirty) {
    if (!mView) return;
    QPainter painter(&widget);
    const bool flipped = mView->isFlipped();
    std::unique_ptr<GraphicsContext> context =
        qt::contextForPainter(painter, widget.height(), flipped);
    GraphicsContext::Scope scope(context.get());
    context->saveGraphicsState();
    context->multiplyAlpha(effectiveAlpha(*mView));
    context->setFlipped(flipped);
    context->clipToRect(mView->bounds());
    const double y = flipped ? dirty.y() : widget.height() - dirty.y() - dirty.height();
    mView->drawRect(Rect(dirty.x(), y, dirty.width(), dirty.height()));
    context->restoreGraphicsState();
}

Point PeerWidget::toWindowBase(QWidget& widget, const QPointF& local) {
    QWidget* top = widget.window();
    const QPointF p = widget.mapTo(top, local);
    return {p.x(), top->height() - p.y()};
}

void PeerWidget::forwardPress(QWidget& widget, QMouseEvent* e) {
    Window* window = mView ? mView->window() : nullptr;
    if (!window) return e->ignore();
    window->dispatchMouseDown(toWindowBase(widget, e->position()), e->button() == Qt::RightButton);
}

void PeerWidget::forwardMove(QWidget& widget, QMouseEvent* e) {
    if (Window* window = mView ? mView->window() : nullptr)
        window->dispatchMouseMoved(toWindowBase(widget, e->position()));
}

void PeerWidget::forwardLeave(QWidget& widget) {
    // Only leaving the whole window ends the window's tracking.
    Window* window = mView ? mView->window() : nullptr;
    if (!window || mView->superview()) return;
    QWidget* top = widget.window();
    if (!top->rect().contains(top->mapFromGlobal(QCursor::pos())))
        window->dispatchMouseExitedWindow();
}

}  // namespace platform

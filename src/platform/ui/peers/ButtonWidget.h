// Private to the platform layer: the widget of buttons and pop-up buttons.
#pragma once

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <string>

#include "platform/ui/QtBridge.h"
#include "platform/ui/peers/PeerWidget.h"

namespace platform {

// Buttons and pop-up buttons: the toolkit's click and Space handling, drawn
// by the view with hover, pressed and focus marks on top. Return and Enter
// reach the view's keyDown through the window.
class ButtonWidget : public PeerWidgetOf<QAbstractButton> {
public:
    explicit ButtonWidget(View* view) : PeerWidgetOf(view) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        paintView(*this, e->rect());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (isDown())
            painter.fillPath(shape, QColor(0, 0, 0, 70));
        else if (underMouse() && isEnabled())
            painter.fillPath(shape, QColor(255, 255, 255, 28));
        if (hasFocus()) {
            // The family's focus ring: a light blue line inside the edge.
            painter.setPen(QPen(QColor(90, 160, 255), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QAbstractButton::mouseMoveEvent(e);
        forwardMove(*this, e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return forwardPress(*this, e);
        QAbstractButton::mousePressEvent(e);
    }
};

// A title shown as it is: "&" is not a mnemonic mark.
inline QString mnemonicSafe(const std::string& title) {
    return qt::toQString(title).replace('&', "&&");
}

}  // namespace platform

#include "platform/ui/TextField.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

TextField::TextField(const Rect& frame)
    : Control(frame), mCell(std::make_unique<TextFieldCell>()) {}

std::shared_ptr<TextField> TextField::labelWithString(std::string_view text) {
    auto label = std::make_shared<TextField>();
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(false);
    label->setStringValue(text);
    return label;
}

std::unique_ptr<ViewPeer> TextField::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void TextField::setCell(std::unique_ptr<TextFieldCell> cell) {
    if (!cell) return;
    const bool wasEditable = mCell->isEditable();
    mCell = std::move(cell);
    if (peer() && wasEditable != mCell->isEditable()) {
        // Another kind of widget shows the field now.
        ViewPeer::detach(*this);
        ViewPeer::attachSubview(*this);
    }
    peerStateChanged();
    setNeedsDisplay(true);
}

void TextField::setEditable(bool editable) {
    if (editable == mCell->isEditable()) return;
    mCell->setEditable(editable);
    if (peer()) {
        ViewPeer::detach(*this);
        ViewPeer::attachSubview(*this);
    }
}

void TextField::setSelectable(bool selectable) {
    mCell->setSelectable(selectable);
    peerStateChanged();
}

void TextField::setTextColor(const Color& color) {
    mCell->setTextColor(color);
    peerStateChanged();
    setNeedsDisplay(true);
}

void TextField::setBackgroundColor(const Color& color) {
    mCell->setBackgroundColor(color);
    peerStateChanged();
    setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws) {
    mCell->setDrawsBackground(draws);
    peerStateChanged();
    setNeedsDisplay(true);
}

void TextField::setBezeled(bool bezeled) {
    mCell->setBezeled(bezeled);
    peerStateChanged();
    setNeedsDisplay(true);
}

bool TextField::acceptsFirstResponder() const {
    return !mRefusesFirstResponder && isEnabled() && (mCell->isEditable() || mCell->isSelectable());
}

void TextField::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    if (mCell->drawsBackground()) {
        ctx->setFillColor(mCell->backgroundColor());
        ctx->fillRect(b);
    }
    if (mCell->isBezeled()) {
        BezierPath frame = BezierPath::withRect(b.insetBy(0.5, 0.5));
        ctx->setStrokeColor(Color::gray());
        ctx->strokePath(frame);
    }
    ctx->drawText(stringValue(), b.insetBy(2, 1), font(), shownTextColor(), alignment());
}

Color TextField::shownTextColor() const {
    const Color& text = mCell->textColor();
    return isEnabled() ? text : text.withAlpha(text.alphaComponent() * 0.5);
}

}  // namespace platform

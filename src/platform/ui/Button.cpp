#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

Button::Button(const Rect& frame, Type type) : Control(frame), mType(type) {}

std::shared_ptr<Button> Button::checkBox(std::string_view title) {
    auto box = std::make_shared<Button>(Rect(0, 0, 120, 18), Switch);
    box->setTitle(title);
    return box;
}

std::unique_ptr<ViewPeer> Button::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void Button::setButtonType(int type) {
    mType = type;
    peerStateChanged();
    setNeedsDisplay(true);
}

void Button::setState(int state) {
    if (state == MixedState && !mAllowsMixedState) state = OnState;
    mState = state == OffState || state == MixedState ? state : OnState;
    peerStateChanged();
    setNeedsDisplay(true);
    didChangeValueForKey("state");
}

void Button::setNextState() {
    if (mState == OffState)
        setState(OnState);
    else if (mState == OnState)
        setState(mAllowsMixedState ? MixedState : OffState);
    else
        setState(OffState);
}

bool Button::keepsState() const {
    return mType == PushOnPushOff || mType == Toggle || mType == Switch || mType == Radio ||
           mType == OnOff;
}

void Button::performClick() {
    if (!isEnabled()) return;
    if (keepsState()) {
        // A radio button is turned on, never off, by a click.
        if (mType == Radio)
            setState(OnState);
        else
            setNextState();
    }
    sendAction();
}

void Button::mouseDown(const Event&) {
    performClick();
}

void Button::keyDown(const Event& event) {
    const std::u16string& keys = event.charactersIgnoringModifiers;
    const bool plain = (event.modifierFlags &
                        (CommandKeyMask | ControlKeyMask | AlternateKeyMask | ShiftKeyMask)) == 0;
    const bool clicks =
        plain && keys.size() == 1 &&
        (keys[0] == kCarriageReturnCharacter || keys[0] == kEnterCharacter || keys[0] == u' ');
    if (!clicks || !isEnabled()) return Control::keyDown(event);
    if (!event.isARepeat) performClick();
}

void Button::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    const Color ink = isEnabled() ? Color::white() : Color::white().withAlpha(0.5);
    if (mType == Switch || mType == Radio) {
        const double side = std::min(14.0, b.height());
        const double y = (b.height() - side) * 0.5;
        const Rect box(1, y, side - 2, side - 2);
        BezierPath frame = mType == Radio ? BezierPath::withOvalInRect(box)
                                          : BezierPath::withRoundedRect(box, 2, 2);
        ctx->setStrokeColor(ink);
        ctx->strokePath(frame);
        if (mState != OffState) {
            ctx->setFillColor(ink);
            ctx->fillPath(
                mState == MixedState
                    ? BezierPath::withRect(Rect(box.x() + 3, box.midY() - 1, box.width() - 6, 2))
                    : BezierPath::withRect(box.insetBy(3, 3)));
        }
        ctx->drawText(title(), Rect(side + 3, 0, b.width() - side - 3, b.height()), font(), ink,
                      TextAlignment::Left);
        return;
    }
    BezierPath bezel = BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), 4, 4);
    ctx->setFillColor(mState == OnState && keepsState() ? Color::gray() : Color::darkGray());
    ctx->fillPath(bezel);
    ctx->setStrokeColor(Color::gray());
    ctx->strokePath(bezel);
    // The title centred both ways.
    const double textHeight = std::min(measureText(title(), font(), b.size).height, b.height());
    ctx->drawText(title(), Rect(4, (b.height() - textHeight) * 0.5, b.width() - 8, textHeight),
                  font(), ink, TextAlignment::Center);
}

void Button::copySettingsTo(Button& copy) const {
    copy.setFrame(frame());
    copy.setAutoresizingMask(autoresizingMask());
    copy.setHidden(isHidden());
    copy.setAlphaValue(alphaValue());
    copy.setWantsLayer(wantsLayer());
    copy.setEnabled(isEnabled());
    copy.setTag(tag());
    copy.setTarget(target());
    copy.setAction(action());
    copy.setFont(font());
    copy.setAlignment(alignment());
    copy.setStringValue(stringValue());
    copy.mType = mType;
    copy.mAllowsMixedState = mAllowsMixedState;
    copy.mState = mState;
    copy.mKeyEquivalent = mKeyEquivalent;
    copy.setToolTip(toolTip());
}

std::shared_ptr<View> Button::copyView() const {
    auto copy = std::make_shared<Button>(frame(), static_cast<Type>(mType));
    copySettingsTo(*copy);
    return copy;
}

std::any Button::valueForKey(std::string_view key) const {
    if (key == "state" || key == "value") return mState;
    if (key == "title") return title();
    if (key == "enabled") return isEnabled();
    return {};
}

bool Button::setValueForKey(std::string_view key, const std::any& value) {
    if (key == "state" || key == "value") {
        if (const int* v = std::any_cast<int>(&value)) return setState(*v), true;
        if (const long* v = std::any_cast<long>(&value))
            return setState(*v < 0 ? MixedState : *v > 0 ? OnState : OffState), true;
        if (const bool* v = std::any_cast<bool>(&value))
            return setState(*v ? OnState : OffState), true;
        return false;
    }
    if (key == "title") {
        if (const std::string* v = std::any_cast<std::string>(&value)) return setTitle(*v), true;
        return false;
    }
    if (key == "enabled") {
        if (const bool* v = std::any_cast<bool>(&value)) return setEnabled(*v), true;
        return false;
    }
    return false;
}

}  // namespace platform

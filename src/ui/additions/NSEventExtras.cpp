#include "ui/additions/NSEventExtras.h"

#include "platform/ui/KeyEvent.h"

bool isKeyEvent(const platform::Event& event, char16_t c) {
    return event.isKeyEvent() && event.charactersIgnoringModifiers.size() == 1 &&
           event.charactersIgnoringModifiers[0] == c;
}

bool isDeleteKeyEvent(const platform::Event& event) {
    return isKeyEvent(event, platform::kDeleteCharacter) ||
           isKeyEvent(event, platform::kDeleteFunctionKey);
}

bool isReturnOrEnterKeyEvent(const platform::Event& event) {
    return isKeyEvent(event, platform::kEnterCharacter) ||
           isKeyEvent(event, platform::kCarriageReturnCharacter);
}

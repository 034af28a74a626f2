#include "platform/ui/KeyEvent.h"

#include <Qt>

namespace platform {

Event makeKeyEvent(bool down, std::u16string characters, std::u16string charactersIgnoringModifiers,
                   unsigned modifierFlags) {
    Event e;
    e.type = down ? Event::Type::KeyDown : Event::Type::KeyUp;
    e.characters = std::move(characters);
    e.charactersIgnoringModifiers = std::move(charactersIgnoringModifiers);
    e.modifierFlags = modifierFlags;
    return e;
}

namespace {

// The platform's character for a special key; 0 for other keys.
char16_t specialCharacter(int key) {
    switch (key) {
        case Qt::Key_Backspace:
            return kDeleteCharacter;
        case Qt::Key_Delete:
            return kDeleteFunctionKey;
        case Qt::Key_Return:
            return kCarriageReturnCharacter;
        case Qt::Key_Enter:
            return kEnterCharacter;
        case Qt::Key_Tab:
            return kTabCharacter;
        case Qt::Key_Escape:
            return kEscapeCharacter;
        case Qt::Key_Up:
            return kUpArrowFunctionKey;
        case Qt::Key_Down:
            return kDownArrowFunctionKey;
        case Qt::Key_Left:
            return kLeftArrowFunctionKey;
        case Qt::Key_Right:
            return kRightArrowFunctionKey;
        case Qt::Key_Insert:
            return kInsertFunctionKey;
        case Qt::Key_Home:
            return kHomeFunctionKey;
        case Qt::Key_End:
            return kEndFunctionKey;
        case Qt::Key_PageUp:
            return kPageUpFunctionKey;
        case Qt::Key_PageDown:
            return kPageDownFunctionKey;
        default:
            break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return static_cast<char16_t>(kF1FunctionKey + (key - Qt::Key_F1));
    return 0;
}

bool isFunctionKey(char16_t c) {
    return c >= 0xF700 && c <= 0xF8FF;
}

}  // namespace

Event keyEventFromToolkit(bool down, int toolkitKey, unsigned toolkitModifiers,
                          std::u16string_view text) {
    unsigned flags = 0;
    if (toolkitModifiers & Qt::ShiftModifier) flags |= ShiftKeyMask;
    if (toolkitModifiers & Qt::ControlModifier) flags |= CommandKeyMask;
    if (toolkitModifiers & Qt::MetaModifier) flags |= ControlKeyMask;
    if (toolkitModifiers & Qt::AltModifier) flags |= AlternateKeyMask;
    if (toolkitModifiers & Qt::KeypadModifier) flags |= NumericPadKeyMask;

    if (const char16_t special = specialCharacter(toolkitKey)) {
        if (isFunctionKey(special)) flags |= FunctionKeyMask;
        const std::u16string chars(1, special);
        return makeKeyEvent(down, chars, chars, flags);
    }
    std::u16string ignoring(text);
    // Printable ASCII keys: Qt names them by their upper-case character.
    if (toolkitKey >= 0x20 && toolkitKey <= 0x7E) {
        char16_t c = static_cast<char16_t>(toolkitKey);
        if (c >= u'A' && c <= u'Z' && !(flags & ShiftKeyMask)) c = static_cast<char16_t>(c + 32);
        ignoring = std::u16string(1, c);
    }
    return makeKeyEvent(down, std::u16string(text), std::move(ignoring), flags);
}

}  // namespace platform

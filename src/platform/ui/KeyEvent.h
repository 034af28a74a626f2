// Key events: the platform's modifier flags and the characters of its
// special keys, and key events made from what the toolkit reports.
// Plain functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Event.h"

namespace platform {

/// Modifier flags of events, as the platform numbers them.
enum ModifierFlags : unsigned {
    AlphaShiftKeyMask = 1u << 16,  ///< Caps Lock.
    ShiftKeyMask = 1u << 17,       ///< Shift.
    ControlKeyMask = 1u << 18,     ///< Control (the toolkit's Meta modifier).
    AlternateKeyMask = 1u << 19,   ///< Alt.
    CommandKeyMask = 1u << 20,     ///< The desktop's shortcut key (the toolkit's Control).
    NumericPadKeyMask = 1u << 21,  ///< The key is on the numeric keypad.
    FunctionKeyMask = 1u << 23,    ///< A function key: arrows, F keys, Home, End...
};

/// Characters of special keys, as the platform gives them.
///@{
inline constexpr char16_t kEnterCharacter = 0x03;  ///< The keypad's Enter key.
inline constexpr char16_t kTabCharacter = 0x09;
inline constexpr char16_t kCarriageReturnCharacter = 0x0D;  ///< The Return key.
inline constexpr char16_t kEscapeCharacter = 0x1B;
inline constexpr char16_t kDeleteCharacter = 0x7F;  ///< The backspace key.
inline constexpr char16_t kUpArrowFunctionKey = 0xF700;
inline constexpr char16_t kDownArrowFunctionKey = 0xF701;
inline constexpr char16_t kLeftArrowFunctionKey = 0xF702;
inline constexpr char16_t kRightArrowFunctionKey = 0xF703;
inline constexpr char16_t kF1FunctionKey = 0xF704;  ///< F1; F2 to F35 follow in order.
inline constexpr char16_t kInsertFunctionKey = 0xF727;
inline constexpr char16_t kDeleteFunctionKey = 0xF728;  ///< Forward delete.
inline constexpr char16_t kHomeFunctionKey = 0xF729;
inline constexpr char16_t kEndFunctionKey = 0xF72B;
inline constexpr char16_t kPageUpFunctionKey = 0xF72C;
inline constexpr char16_t kPageDownFunctionKey = 0xF72D;
///@}

/// A key-down or key-up event (`down`) with its characters and ModifierFlags
/// bits; no window, location or repeat.
Event makeKeyEvent(bool down, std::u16string characters, std::u16string charactersIgnoringModifiers,
                   unsigned modifierFlags = 0);

/// The event for a key the toolkit reports: its key code and modifier bits
/// (Qt's numbering) and the text it typed. Special keys give the platform's
/// character for both texts (backspace 0x7F, delete 0xF728, return 0x0D,
/// keypad enter 0x03, tab, escape, arrows, F1 to F35, insert, home, end,
/// page up and down), with FunctionKeyMask for those of 0xF700 and above.
/// Printable ASCII keys give the typed text and, ignoring modifiers, the
/// key's own character (letters lower case unless Shift is down); other keys
/// give the typed text for both. The toolkit's Control modifier is the
/// platform's Command key (the desktop's shortcut key) and its Meta modifier
/// the platform's Control key; Shift, Alt and the keypad map to their own
/// flags.
Event keyEventFromToolkit(bool down, int toolkitKey, unsigned toolkitModifiers,
                          std::u16string_view text);

}  // namespace platform

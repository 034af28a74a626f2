// Tests on key events. Any thread.
#pragma once

namespace platform {
struct Event;
}

/// Whether the event is a key-down or key-up event whose characters,
/// ignoring modifiers, are exactly the one character `c`.
bool isKeyEvent(const platform::Event& event, char16_t c);
/// Delete (0x7F) or forward delete (0xF728).
bool isDeleteKeyEvent(const platform::Event& event);
/// Enter (0x03) or return (0x0D).
bool isReturnOrEnterKeyEvent(const platform::Event& event);

// Operations of the platform's base classes that the application replaces
// for every object, as it does at start-up: the tool-tip setter of views,
// menu items and matrix cells, the base mouse-down handling of views, and
// whether windows take part in window restoration. Install replacements on
// the main thread before the event loop; main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class View;
struct Event;

// Given the tool tip asked for, answers the one to set, or none to leave the
// current tool tip as it is. Without a replacement the text is set as given.
using ToolTipReplacement = std::function<std::optional<std::string>(std::string_view toolTip)>;
// An empty function removes the replacement.
void setToolTipReplacement(ToolTipReplacement replacement);
std::optional<std::string> replacedToolTip(std::string_view toolTip);

// Runs in place of the base (right) mouse-down handling of views, which does
// nothing of its own; views that handle the mouse themselves do not reach it.
using MouseDownReplacement = std::function<void(View& view, const Event& event)>;
void setMouseDownReplacement(MouseDownReplacement replacement);
void runMouseDownReplacement(View& view, const Event& event);

// Whether windows and panels take part in the desktop's window restoration
// (yes until the application says otherwise).
void setWindowsRestorable(bool restorable);
bool windowsRestorable();

}  // namespace platform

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

/// Given the tool tip asked for, answers the one to set, or none to leave the
/// current tool tip as it is. Without a replacement the text is set as given.
using ToolTipReplacement = std::function<std::optional<std::string>(std::string_view toolTip)>;
/// Installs the tool-tip replacement for every object, in place of any
/// earlier one; an empty function removes the replacement.
void setToolTipReplacement(ToolTipReplacement replacement);
/// What the tool-tip setters call: the replacement's answer for `toolTip`,
/// or the text itself without a replacement; none means leave the tool tip
/// as it is.
std::optional<std::string> replacedToolTip(std::string_view toolTip);

/// Runs in place of the base (right) mouse-down handling of views, which does
/// nothing of its own; views that handle the mouse themselves do not reach it.
using MouseDownReplacement = std::function<void(View& view, const Event& event)>;
/// Installs the mouse-down replacement, in place of any earlier one; an
/// empty function removes it.
void setMouseDownReplacement(MouseDownReplacement replacement);
/// What the base mouse-down handling of views calls: the replacement, if
/// any, with the view and event; nothing otherwise.
void runMouseDownReplacement(View& view, const Event& event);

/// Sets whether windows and panels take part in the desktop's window
/// restoration (yes until the application says otherwise).
void setWindowsRestorable(bool restorable);
/// Whether windows and panels take part in the desktop's window restoration.
bool windowsRestorable();

}  // namespace platform

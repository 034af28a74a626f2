// Temporary disabling of whole view trees: every control below a view is
// disabled and its tool tip taken away, and later given back the enabled
// state and tool tip it had, or the enabled state the rest of the
// application asked for meanwhile. Disabling does not stack: one
// enableSubViews() undoes any number of disableSubViews(). The saved states
// live on the views as per-object values. Main thread only.
#pragma once

namespace platform {
class View;
}

/// Controls only. False saves the enabled state, disables the control and
/// holds it disabled, keeping track of what the application asks for
/// meanwhile (a control already held keeps its saved state); true gives it
/// back the saved state (a control with nothing saved is left as it is).
void setStatusEnabled(platform::View& view, bool enabled);
/// False saves the tool tip (for a matrix: every cell's) and removes all tool
/// tips; true removes them and sets the saved ones again.
void setToolTipEnabled(platform::View& view, bool enabled);
/// The two above and itself on each direct subview, in order (so on the
/// whole tree below `view`, not on `view` itself).
void setSubViewsEnabled(platform::View& view, bool enabled);
/// Disables the tree below `view`; nothing while it is already disabled.
void disableSubViews(platform::View& view);
/// Gives the tree below `view` back its states; nothing unless
/// disableSubViews() disabled it.
void enableSubViews(platform::View& view);

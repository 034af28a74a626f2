// The named base class of the family's windows; no behaviour of its own.
// Main thread only.
#pragma once

#include "platform/ui/Window.h"

/// The named base class of the family's windows; no behaviour of its own.
/// Main thread only.
class MCBaseWindow : public platform::Window {
public:
    using platform::Window::Window;
};

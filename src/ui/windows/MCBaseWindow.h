// The named base class of the family's windows; no behaviour of its own.
// Main thread only.
#pragma once

#include "platform/ui/Window.h"

class MCBaseWindow : public platform::Window {
public:
    using platform::Window::Window;
};

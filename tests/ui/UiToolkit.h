// Starts the toolkit once per test program, on Qt's offscreen platform, so
// that windows and drawing work without a display, with the family's look in
// place as the applications put it at start.
#pragma once

#include <stdlib.h>

#include "platform/ui/Application.h"
#include "ui/KorvelThemes.h"

inline void ensureOffscreenToolkit() {
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        platform::Application::initializeToolkit(argc, argv);
        registerKorvelThemes();
        return platform::Application::hasToolkit();
    }();
    (void)started;
}

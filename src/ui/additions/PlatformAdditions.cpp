#include "ui/additions/PlatformAdditions.h"

#include <cmath>
#include <exception>

#include "foundation/CUnicode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

double backingScaleFactor(const platform::Window& window) {
    if (const platform::Screen* screen = window.screen()) return screen->backingScaleFactor();
    if (const platform::Screen* screen = platform::Screen::mainScreen())
        return screen->backingScaleFactor();
    return 1.0;
}

}  // namespace

void updateContentsScale(platform::Layer& layer, double factor) {
    if (!(factor > 0)) {
        if (const platform::Window* main = platform::Application::shared().mainWindow())
            factor = backingScaleFactor(*main);
        else if (const platform::Screen* screen = platform::Screen::mainScreen())
            factor = screen->backingScaleFactor();
    }
    layer.setContentsScale(factor);
}

void centerWindow(platform::Window& window) {
    const std::vector<platform::Screen*> screens = platform::Screen::screens();
    if (screens.empty()) return;
    const platform::Rect visible =
        screens.front() ? screens.front()->visibleFrame() : platform::Rect();
    const platform::Rect frame = window.frame();
    window.setFrame(platform::Rect((visible.width() - frame.width()) * 0.5,
                                   (visible.height() - frame.height()) * 0.6, frame.width(),
                                   frame.height()));
}

int compare(const platform::AttributedString& a, const platform::AttributedString& b) {
    try {
        const Korvel::UTF16String ua = Korvel::CUnicode::UTF8ToUTF16(a.string.c_str());
        const Korvel::UTF16String ub = Korvel::CUnicode::UTF8ToUTF16(b.string.c_str());
        const int r = ua.compare(ub);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    } catch (const std::exception&) {
        // Text that is not UTF-8 compares by its bytes.
        const int r = a.string.compare(b.string);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
}

void wakeUpThread() {}

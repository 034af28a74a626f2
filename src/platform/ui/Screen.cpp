#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

struct ScreenRegistry {
    std::vector<std::unique_ptr<Screen>> overrides;
    // One object per toolkit screen, kept for the process so that pointers stay valid.
    std::map<const QScreen*, std::unique_ptr<Screen>> fromToolkit;
};

ScreenRegistry& registry() {
    static ScreenRegistry* r = new ScreenRegistry;
    return *r;
}

}  // namespace

std::vector<Screen*> Screen::screens() {
    ScreenRegistry& r = registry();
    std::vector<Screen*> out;
    if (!r.overrides.empty()) {
        for (const auto& s : r.overrides)
            out.push_back(s.get());
        return out;
    }
    if (!qGuiApp) return out;
    const QList<QScreen*> list = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return out;
    // Qt's y grows downwards from the primary screen's top; ours grows upwards
    // from its bottom.
    const double top = primary->geometry().y() + primary->geometry().height();
    auto convert = [top](const QRect& q) {
        return Rect(q.x(), top - (q.y() + q.height()), q.width(), q.height());
    };
    std::vector<QScreen*> ordered{const_cast<QScreen*>(primary)};
    for (QScreen* s : list)
        if (s != primary) ordered.push_back(s);
    for (QScreen* qs : ordered) {
        std::unique_ptr<Screen>& slot = r.fromToolkit[qs];
        const Rect frame = convert(qs->geometry());
        const Rect visible = convert(qs->availableGeometry());
        if (!slot)
            slot = std::make_unique<Screen>(frame, visible, qs->devicePixelRatio(), qs->depth());
        else
            *slot = Screen(frame, visible, qs->devicePixelRatio(), qs->depth());
        out.push_back(slot.get());
    }
    return out;
}

Screen* Screen::mainScreen() {
    if (Window* key = Application::shared().keyWindow())
        if (Screen* s = key->screen()) return s;
    const std::vector<Screen*> all = screens();
    return all.empty() ? nullptr : all.front();
}

void Screen::setScreens(std::vector<std::unique_ptr<Screen>> screens) {
    registry().overrides = std::move(screens);
}

Screen* Screen::screenForRect(const Rect& rect) {
    Screen* best = nullptr;
    double bestArea = 0;
    for (Screen* s : screens()) {
        const Rect overlap = s->frame().intersection(rect);
        const double area = overlap.width() * overlap.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace platform

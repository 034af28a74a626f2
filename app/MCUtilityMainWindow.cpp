#include "MCUtilityMainWindow.h"

#include <dirent.h>

#include <algorithm>

#include "base/MCApplication4.h"
#include "foundation/CChemin.h"
#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "ui/bars/MCBarViews.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;
using platform::View;

namespace {

constexpr double kWidth = 760;
constexpr double kHeight = 300;
// Every field still shows (long paths cut in the middle) at this size.
constexpr double kMinWidth = 520;
constexpr double kMinHeight = 300;

std::shared_ptr<platform::TextField> Label(const Rect& frame, const std::string& text,
                                           const platform::Color& color) {
    auto label = std::make_shared<platform::TextField>(frame);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(true);
    label->setTextColor(color);
    label->setStringValue(text);
    return label;
}

template <class T>
std::shared_ptr<T> Loaded(const Rect& frame) {
    auto view = std::make_shared<T>(frame);
    view->awakeFromNib();
    return view;
}

}  // namespace

std::string UtilityText(const std::string& english, const std::string& name) {
    std::string text = platform::Bundle::main().localizedString(english, english);
    const size_t at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

std::string UtilityLongVersion() {
    const platform::Bundle& bundle = platform::Bundle::main();
    std::string version = bundle.infoValue("CFBundleShortVersionString");
    const std::string build = bundle.infoValue("CFBundleVersion");
    if (!build.empty() && build != version) version += " (" + build + ")";
    return version;
}

UtilityFacts UtilityFacts::gather(MCApplication4& application) {
    const platform::Bundle& bundle = platform::Bundle::main();
    UtilityFacts facts;
    facts.name = bundle.infoValue("CFBundleName");
    if (facts.name.empty()) facts.name = application.GetApplicationName();
    facts.version = UtilityLongVersion();
    facts.logPath = application.GetReporterPath(false);
    facts.mediaFolder = application.GetMediaFolder();

    const std::string folder = application.GetApplicationUserFolder();
    const std::string prefix = application.GetApplicationName() + "_DiagnosticReports_";
    if (DIR* d = folder.empty() ? nullptr : opendir(folder.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) facts.collections.push_back(name);
        }
        closedir(d);
    }
    std::sort(facts.collections.rbegin(), facts.collections.rend());
    return facts;
}

MCUtilityMainWindow::MCUtilityMainWindow(const UtilityFacts& facts, platform::Object* target)
    : MCBaseWindow(Rect(120, 160, kWidth, kHeight),
                   Titled | Closable | Miniaturizable | Resizable) {
    setTitle(facts.name);
    setMinSize({kMinWidth, kMinHeight});
    auto content = std::make_shared<MCMainWindowContentView>();
    setContentView(content);

    const platform::Color white = platform::Color::white();
    const platform::Color grey = platform::Color::calibratedWhite(0.75, 1.0);
    // The header keeps to the top edge, the footer and its buttons to the
    // bottom corners; the values take the width.
    auto add = [&](std::shared_ptr<View> view, unsigned mask) {
        view->setAutoresizingMask(mask);
        content->addSubview(std::move(view));
    };

    add(Loaded<MCBannerView>(Rect(0, kHeight - 48, kWidth, 48)),
        View::WidthSizable | View::MinYMargin);
    add(Label(Rect(16, kHeight - 38, kWidth - 32, 26), facts.name + "  " + facts.version, white),
        View::WidthSizable | View::MinYMargin);

    double y = kHeight - 84;
    auto row = [&](const std::string& title, const std::string& value) {
        add(Label(Rect(16, y, 150, 20), title, grey), View::MinYMargin);
        std::shared_ptr<platform::TextField> shown =
            Label(Rect(170, y, kWidth - 186, 20), value, white);
        // The whole value, also when the field cuts it.
        shown->setToolTip(value);
        add(shown, View::WidthSizable | View::MinYMargin);
        y -= 26;
        return shown;
    };
    mLogPathLabel = row(UtilityText("Log file"), facts.logPath);
    row(UtilityText("Media folder"),
        facts.mediaFolder.empty() ? UtilityText("(not set)") : facts.mediaFolder);
    const size_t shown = std::min<size_t>(facts.collections.size(), 4);
    row(UtilityText("Diagnostic collections"),
        shown == 0 ? UtilityText("(none yet)") : facts.collections[0]);
    for (size_t i = 1; i < shown; ++i)
        row("", facts.collections[i]);

    add(Loaded<MCDialogFooterbar>(Rect(0, 0, kWidth, 44)), View::WidthSizable | View::MaxYMargin);
    mHelpButton = std::make_shared<platform::Button>(Rect(12, 8, 28, 28));
    mHelpButton->setTitle("?");
    mHelpButton->setToolTip(UtilityText("Help"));
    mHelpButton->setTarget(target);
    mHelpButton->setAction("showHelpWindow:");
    add(mHelpButton, View::MaxXMargin | View::MaxYMargin);
    mAboutButton = std::make_shared<platform::Button>(Rect(kWidth - 112, 8, 100, 28));
    mAboutButton->setTitle(UtilityText("About…"));
    mAboutButton->setToolTip(UtilityText("About %@", facts.name));
    mAboutButton->setTarget(target);
    mAboutButton->setAction("showAboutWindow:");
    add(mAboutButton, View::MinXMargin | View::MaxYMargin);

    mApplicationMenu = std::make_shared<platform::Menu>(facts.name);
    auto about = std::make_shared<platform::MenuItem>(UtilityText("About %@", facts.name),
                                                      "showAboutWindow:");
    about->setTarget(target);
    mApplicationMenu->addItem(about);
    mApplicationMenu->addItem(platform::MenuItem::separatorItem());
    auto quit = std::make_shared<platform::MenuItem>(UtilityText("Quit %@", facts.name),
                                                     "terminate:", "q");
    quit->setTarget(target);
    mApplicationMenu->addItem(quit);
}

bool MCUtilityMainWindow::windowShouldClose() {
    // Quitting asks the delegate first; when it refuses, the window stays.
    platform::Application::shared().terminate(this);
    return false;
}

std::vector<std::string> MCUtilityMainWindow::labelTexts() const {
    std::vector<std::string> texts;
    for (const auto& view : contentView()->subviews())
        if (auto* label = dynamic_cast<platform::TextField*>(view.get()))
            texts.push_back(label->stringValue());
    return texts;
}

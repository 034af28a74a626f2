#include "MCUtilityMainWindow.h"

#include <dirent.h>

#include <algorithm>

#include "base/MCApplication4.h"
#include "foundation/CChemin.h"
#include "platform/Bundle.h"
#include "platform/ui/TextField.h"
#include "ui/bars/MCBarViews.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;

namespace {

constexpr double kWidth = 760;
constexpr double kHeight = 300;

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

UtilityFacts UtilityFacts::gather(MCApplication4& application) {
    const platform::Bundle& bundle = platform::Bundle::main();
    UtilityFacts facts;
    facts.name = bundle.infoValue("CFBundleName");
    if (facts.name.empty()) facts.name = application.GetApplicationName();
    facts.version = bundle.infoValue("CFBundleShortVersionString");
    const std::string build = bundle.infoValue("CFBundleVersion");
    if (!build.empty()) facts.version += " (" + build + ")";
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
    : MCBaseWindow(Rect(120, 160, kWidth, kHeight), Titled | Closable | Miniaturizable) {
    setTitle(facts.name);
    auto content = std::make_shared<MCMainWindowContentView>();
    setContentView(content);

    const platform::Color white = platform::Color::white();
    const platform::Color grey = platform::Color::calibratedWhite(0.75, 1.0);

    content->addSubview(Loaded<MCBannerView>(Rect(0, kHeight - 48, kWidth, 48)));
    content->addSubview(
        Label(Rect(16, kHeight - 38, kWidth - 32, 26), facts.name + "  " + facts.version, white));

    double y = kHeight - 84;
    auto row = [&](const std::string& title, const std::string& value) {
        content->addSubview(Label(Rect(16, y, 150, 20), title, grey));
        content->addSubview(Label(Rect(170, y, kWidth - 186, 20), value, white));
        y -= 26;
    };
    row("Log file", facts.logPath);
    row("Media folder", facts.mediaFolder.empty() ? "(not set)" : facts.mediaFolder);
    const size_t shown = std::min<size_t>(facts.collections.size(), 4);
    row("Diagnostic collections", shown == 0 ? "(none yet)" : facts.collections[0]);
    for (size_t i = 1; i < shown; ++i)
        row("", facts.collections[i]);

    content->addSubview(Loaded<MCDialogFooterbar>(Rect(0, 0, kWidth, 44)));
    mHelpButton = std::make_shared<platform::Button>(Rect(12, 8, 28, 28));
    mHelpButton->setTitle("?");
    mHelpButton->setTarget(target);
    mHelpButton->setAction("showHelpWindow:");
    content->addSubview(mHelpButton);
    mAboutButton = std::make_shared<platform::Button>(Rect(kWidth - 112, 8, 100, 28));
    mAboutButton->setTitle("About…");
    mAboutButton->setTarget(target);
    mAboutButton->setAction("showAboutWindow:");
    content->addSubview(mAboutButton);

    mApplicationMenu = std::make_shared<platform::Menu>(facts.name);
    auto about = std::make_shared<platform::MenuItem>("About " + facts.name, "showAboutWindow:");
    about->setTarget(target);
    mApplicationMenu->addItem(about);
    mApplicationMenu->addItem(platform::MenuItem::separatorItem());
    auto quit = std::make_shared<platform::MenuItem>("Quit " + facts.name, "terminate:", "q");
    quit->setTarget(target);
    mApplicationMenu->addItem(quit);
}

std::vector<std::string> MCUtilityMainWindow::labelTexts() const {
    std::vector<std::string> texts;
    for (const auto& view : contentView()->subviews())
        if (auto* label = dynamic_cast<platform::TextField*>(view.get()))
            texts.push_back(label->stringValue());
    return texts;
}

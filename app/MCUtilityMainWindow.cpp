#include "MCUtilityMainWindow.h"

#include <algorithm>
#include <cmath>

#include "base/MCApplication4.h"
#include "foundation/CChemin.h"
#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "ui/bars/MCBarViews.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;
using platform::View;

namespace {

constexpr double kWidth = 760;
constexpr double kHeight = 340;
// Every field still shows (long paths cut in the middle) at this size.
constexpr double kMinWidth = 520;
constexpr double kMinHeight = 340;
// The media part's buttons, at the right of their rows.
constexpr double kRowButtonWidth = 100;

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

    // Newest first.
    facts.collections = application.DiagnosticCollections();
    std::reverse(facts.collections.begin(), facts.collections.end());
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

    // The titles' column is as wide as the widest title in this language
    // (plus the labels' margins), so none is cut.
    const std::vector<std::string> titles = {UtilityText("Log file"), UtilityText("Media folder"),
                                             UtilityText("Media in library"),
                                             UtilityText("Diagnostic collections")};
    const platform::Font titleFont = Label(Rect(), "", grey)->font();
    double column = 0;
    for (const std::string& title : titles)
        column = std::max(column, platform::measureText(title, titleFont, {1e6, 1e6}).width + 8);
    if (column <= 8) column = 150;  // nothing measures text without a toolkit
    const double valueX = 16 + std::ceil(column) + 4;

    double y = kHeight - 84;
    auto row = [&](const std::string& title, const std::string& value, double room = 0) {
        // Rows that continue the one above have no title of their own.
        if (!title.empty())
            add(Label(Rect(16, y, std::ceil(column), 20), title, grey), View::MinYMargin);
        std::shared_ptr<platform::TextField> shown =
            Label(Rect(valueX, y, kWidth - valueX - 16 - room, 20), value, white);
        // The whole value, also when the field cuts it.
        shown->setToolTip(value);
        add(shown, View::WidthSizable | View::MinYMargin);
        y -= 26;
        return shown;
    };
    mLogPathLabel = row(titles[0], facts.logPath);
    auto rowButton = [&](const std::string& title, const char* action) {
        auto button = std::make_shared<platform::Button>(
            Rect(kWidth - 12 - kRowButtonWidth, y - 2, kRowButtonWidth, 24));
        button->setTitle(title);
        button->setTarget(target);
        button->setAction(action);
        add(button, View::MinXMargin | View::MinYMargin);
        return button;
    };
    mChooseButton = rowButton(UtilityText("Choose…"), "chooseMediaFolder:");
    mMediaFolderLabel =
        row(titles[1], facts.mediaFolder.empty() ? UtilityText("(not set)") : facts.mediaFolder,
            kRowButtonWidth + 8);
    mImportButton = rowButton(UtilityText("Import"), "importMedia:");
    mMediaCountLabel = row(titles[2], "", kRowButtonWidth + 8);
    mImportProgress = std::make_shared<platform::ProgressIndicator>(Rect(valueX, y + 5, 160, 10));
    mImportProgress->setHidden(true);
    mImportProgress->setToolTip(UtilityText("Import progress"));
    add(mImportProgress, View::MinYMargin);
    mImportStatusLabel = Label(Rect(valueX + 170, y, kWidth - valueX - 186, 20), "", white);
    add(mImportStatusLabel, View::WidthSizable | View::MinYMargin);
    y -= 26;
    const size_t shown = std::min<size_t>(facts.collections.size(), 4);
    row(titles[3], shown == 0 ? UtilityText("(none yet)") : facts.collections[0]);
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
    auto quit =
        std::make_shared<platform::MenuItem>(UtilityText("Quit %@", facts.name), "terminate:", "q");
    quit->setTarget(target);
    mApplicationMenu->addItem(quit);

    auto windowMenu = std::make_shared<platform::Menu>(UtilityText("Window"));
    windowMenu->addItemWithTitle(UtilityText("Minimize"), "performMiniaturize:", "m")
        ->setTarget(target);
    auto helpMenu = std::make_shared<platform::Menu>(UtilityText("Help"));
    helpMenu->addItemWithTitle(UtilityText("%@ Help", facts.name), "showHelpWindow:", "")
        ->setTarget(target);
    mMainMenu = std::make_shared<platform::Menu>();
    for (const auto& menu : {mApplicationMenu, windowMenu, helpMenu})
        mMainMenu->addItemWithTitle(menu->title(), "", "")->setSubmenu(menu);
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

namespace {

// A localised text with "%1", "%2", "%3" replaced by the values.
std::string CountsText(const std::string& english, const std::vector<size_t>& values) {
    std::string text = UtilityText(english);
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), std::to_string(values[i]));
    }
    return text;
}

}  // namespace

void MCUtilityMainWindow::setMediaLibrary(std::unique_ptr<UtilityMediaLibrary> library) {
    mMediaLibrary = std::move(library);
    showMediaLibrary();
}

void MCUtilityMainWindow::showMediaLibrary() {
    const bool importing = mMediaLibrary && mMediaLibrary->isImporting();
    const std::string folder = mMediaLibrary ? mMediaLibrary->folder() : std::string();
    mMediaFolderLabel->setStringValue(folder.empty() ? UtilityText("(not set)") : folder);
    mMediaFolderLabel->setToolTip(folder);
    const long count = mMediaLibrary ? mMediaLibrary->mediaCount() : 0;
    mMediaCountLabel->setStringValue(count < 0 ? UtilityText("(cannot be read)")
                                               : std::to_string(count));
    mChooseButton->setEnabled(mMediaLibrary && !importing);
    mImportButton->setEnabled(mMediaLibrary && !importing && !folder.empty());
}

void MCUtilityMainWindow::chooseMediaFolder() {
    if (!mMediaLibrary) return;
    if (mMediaLibrary->chooseFolder(UtilityText("Choose the media folder"))) {
        mImportStatusLabel->setStringValue("");
        mImportProgress->setHidden(true);
    }
    showMediaLibrary();
}

void MCUtilityMainWindow::importMedia() {
    if (!mMediaLibrary) return;
    const bool started = mMediaLibrary->startImport(
        [this](size_t done, size_t total) {
            mImportProgress->setMaxValue(static_cast<double>(total));
            mImportProgress->setDoubleValue(static_cast<double>(done));
        },
        [this](const Korvel::sMediaImportResult& result) {
            if (result.completed) {
                mImportProgress->setDoubleValue(mImportProgress->maxValue());
                mImportStatusLabel->setStringValue(
                    CountsText("imported %1, present %2, refused %3",
                               {result.added, result.present, result.refused.size()}));
            } else {
                mImportProgress->setHidden(true);
                mImportStatusLabel->setStringValue(UtilityText("Import failed: nothing was added"));
            }
            mImportStatusLabel->setToolTip(result.error);
            showMediaLibrary();
        });
    if (started) {
        mImportProgress->setMaxValue(1);
        mImportProgress->setDoubleValue(0);
        mImportProgress->setHidden(false);
        mImportStatusLabel->setStringValue(UtilityText("Importing…"));
    }
    showMediaLibrary();
}

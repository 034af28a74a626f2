// The utility's windows as toolkit widgets (Qt's offscreen platform, real
// key and mouse events on the real widgets): the focus order and keys, click
// on release, the accessibility tree, resizing, the About window, the help
// button without a browser, and the French bundle.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "../base/AppFixture.h"
#include "MCUtilityAppDelegate.h"
#include "MCUtilityMainWindow.h"
#include "platform/Bundle.h"
#include "platform/services/Alert.h"
#include "platform/services/FolderChooser.h"
#include "platform/services/MainThread.h"
#include "platform/services/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "ui/KorvelThemes.h"
#include "ui/MCAboutWindowController.h"
#include "ui/windows/MCWindowContentView.h"

namespace {

QWidget* widgetOf(const platform::View* view) {
    return view && view->peer() ? view->peer()->widget() : nullptr;
}

// The toolkit window showing `window`.
QWidget* hostOf(platform::Window* window) {
    QWidget* frame = widgetOf(window->frameView());
    return frame ? frame->window() : nullptr;
}

class DesktopWidgetsTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        if (!getenv("KORVEL_UTILITY_SCREENSHOT")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::Application::initializeToolkit(argc, argv);
        registerKorvelThemes();
        writeFile(dir.file("bundle/Info.plist"),
                  "<plist><dict><key>CFBundleIdentifier</key><string>com.example.Sample</string>"
                  "<key>CFBundleShortVersionString</key><string>6.5</string>"
                  "<key>CFBundleVersion</key><string>6.5.0.1</string>"
                  "<key>CFBundleName</key><string>Sample Tool</string>"
                  "</dict></plist>");
        platform::Bundle::setMain(std::make_unique<platform::Bundle>(dir.file("bundle")));
        delegate = MCUtilityAppDelegate::create();
        ASSERT_NE(delegate, nullptr);
        delegate->applicationWillFinishLaunching();
        window = delegate->window();
        window->makeKeyAndOrderFront();
        host = hostOf(window);
        ASSERT_NE(host, nullptr);
        activate(host);
    }
    void TearDown() override {
        if (MCAboutWindowController* about = MCAboutWindowController::shared())
            about->window()->orderOut();
        if (delegate) delegate->applicationWillTerminate();
        delegate.reset();
        platform::setURLOpener(nullptr);
        platform::Alert::setAnswerer(nullptr);
        ApplicationTest::TearDown();
    }
    // Qt's offscreen platform has no window manager to activate windows.
    static void activate(QWidget* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::qWait(20);
    }
    void key(int qtKey) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow() ? QApplication::activeWindow() : host;
        QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
    }

    std::unique_ptr<MCUtilityAppDelegate> delegate;
    MCUtilityMainWindow* window = nullptr;
    QWidget* host = nullptr;
};

// Every accessible object under `iface`, with its role and name.
void collectAccessible(QAccessibleInterface* iface,
                       std::vector<std::pair<QAccessible::Role, QString>>& out, int depth = 0) {
    if (!iface || depth > 40) return;
    out.emplace_back(iface->role(), iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collectAccessible(iface->child(i), out, depth + 1);
}

}  // namespace

TEST_F(DesktopWidgetsTest, TabReachesTheButtonsInTurnAndSpaceOpensAbout) {
    QWidget* help = widgetOf(window->helpButton());
    QWidget* about = widgetOf(window->aboutButton());
    QWidget* choose = widgetOf(window->chooseFolderButton());
    ASSERT_TRUE(help && about && choose);
    // The import button waits for a media folder: not a Tab stop yet.
    help->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), about);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), choose) << "the labels are not Tab stops";
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), help);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), about);

    key(Qt::Key_Space);
    platform::Window* aboutWindow = MCAboutWindowController::shared()->window();
    EXPECT_TRUE(aboutWindow->isVisible());
    QWidget* aboutHost = hostOf(aboutWindow);
    ASSERT_NE(aboutHost, nullptr);
    activate(aboutHost);
    key(Qt::Key_Escape);
    EXPECT_FALSE(aboutWindow->isVisible());

    // Enter presses the focused button too; Ctrl+W closes the About window.
    activate(host);
    about->setFocus();
    key(Qt::Key_Return);
    QTest::qWait(300);  // Enter animates the click
    EXPECT_TRUE(aboutWindow->isVisible());
    activate(aboutHost);
    QTest::keyClick(aboutHost, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(aboutWindow->isVisible());
}

TEST_F(DesktopWidgetsTest, FirstResponderAndToolkitFocusAreOne) {
    QWidget* about = widgetOf(window->aboutButton());
    QWidget* help = widgetOf(window->helpButton());
    ASSERT_TRUE(about && help);
    // The model gives the focus to the widget...
    ASSERT_TRUE(window->makeFirstResponder(window->aboutButton()));
    EXPECT_EQ(QApplication::focusWidget(), about);
    // ...and a widget that gains it makes its view the first responder.
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), help);
    EXPECT_EQ(window->firstResponder(), window->helpButton());
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_EQ(QApplication::focusWidget(), host);

    // Buttons are keyboard stops; labels and drawing-only views are not.
    for (const auto& view : window->contentView()->subviews()) {
        QWidget* w = widgetOf(view.get());
        ASSERT_NE(w, nullptr);
        const bool isButton = dynamic_cast<platform::Button*>(view.get()) != nullptr;
        EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, isButton) << w->metaObject()->className();
    }
}

TEST_F(DesktopWidgetsTest, ImportKeepsTheKeyboardWhereItWas) {
    const std::string media = dir.file("Medias");
    ASSERT_EQ(0, mkdir(media.c_str(), 0755));
    for (const char* name : {"a.jpg", "b.hdr", "c.mov"})
        writeFile(media + "/" + name, "x");
    platform::setFolderChooser(
        [&](const std::string&, const std::string&) { return std::optional<std::string>(media); });
    delegate->performAction("chooseMediaFolder:", window->chooseFolderButton());
    platform::setFolderChooser(nullptr);
    int helpOpened = 0;
    platform::setURLOpener([&](const std::string&) { return ++helpOpened, true; });

    QWidget* import = widgetOf(window->importButton());
    QWidget* help = widgetOf(window->helpButton());
    ASSERT_TRUE(import && import->isEnabled());
    // Tab from "Choose…" reaches Import.
    window->makeFirstResponder(window->chooseFolderButton());
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), import);
    for (int round = 0; round < 2; ++round) {
        key(Qt::Key_Space);
        EXPECT_FALSE(window->importButton()->isEnabled()) << "round " << round;
        while (window->mediaLibrary()->isImporting()) {
            EXPECT_NE(QApplication::focusWidget(), help);
            EXPECT_EQ(window->firstResponder(), window->importButton());
            platform::processMainThreadEvents();
        }
        // Back on Import once it can take the keyboard again.
        EXPECT_EQ(QApplication::focusWidget(), import) << "round " << round;
    }
    EXPECT_EQ(helpOpened, 0) << "a second Space opened the help";
    EXPECT_EQ(window->mediaCountLabel()->stringValue(), "3");
}

// A view of an application that takes keys: what reaches it and what it
// passes up the chain.
class KeyTakingView : public platform::View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& e) override {
        if (e.charactersIgnoringModifiers == u"x" && !(e.modifierFlags & platform::CommandKeyMask))
            taken.push_back(e.characters);
        else
            View::keyDown(e);
    }
    std::vector<std::u16string> taken;
};

class KeyEquivalentTarget : public platform::Object, public platform::ActionTarget {
public:
    void performAction(std::string_view action, platform::Object*) override {
        actions.emplace_back(action);
    }
    std::vector<std::string> actions;
};

TEST_F(DesktopWidgetsTest, KeysGoToTheFirstResponderThenUpToTheMenus) {
    auto view = std::make_shared<KeyTakingView>(platform::Rect(200, 60, 40, 40));
    window->contentView()->addSubview(view);
    QWidget* w = widgetOf(view.get());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0);
    KeyEquivalentTarget target;
    const std::shared_ptr<platform::Menu> saved = platform::Application::shared().mainMenu();
    auto menu = std::make_shared<platform::Menu>("Main");
    auto tools = std::make_shared<platform::Menu>("Tools");
    tools->addItemWithTitle("Run", "run:", "k")->setTarget(&target);
    tools->addItemWithTitle("Run All", "runAll:", "K")->setTarget(&target);
    menu->addItemWithTitle("Tools", "", "")->setSubmenu(tools);
    platform::Application::shared().setMainMenu(menu);
    activate(host);

    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    EXPECT_EQ(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key_X);
    ASSERT_EQ(view->taken.size(), 1u);
    EXPECT_TRUE(view->taken[0] == u"x");
    // Ctrl+K passes the view and the window and reaches the submenu's item;
    // Ctrl+Shift+K the upper-case one; a held key's repeats do nothing.
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, "k", true);
    QApplication::sendEvent(w, &repeat);
    EXPECT_EQ(target.actions, (std::vector<std::string>{"run:", "runAll:"}));
    platform::Application::shared().setMainMenu(saved);
    view->removeFromSuperview();
}

TEST_F(DesktopWidgetsTest, EnterPressesTheFocusedButtonAndHeldReturnNeverTogglesAWindow) {
    platform::Window* aboutWindow = MCAboutWindowController::shared()->window();
    aboutWindow->orderOut();
    QWidget* about = widgetOf(window->aboutButton());
    ASSERT_TRUE(window->makeFirstResponder(window->aboutButton()));
    QTest::keyClick(about, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(aboutWindow->isVisible()) << "keypad Enter";
    aboutWindow->orderOut();
    activate(host);
    ASSERT_TRUE(window->makeFirstResponder(window->aboutButton()));

    // Return held: one press, then the keyboard's repeats wherever the focus went.
    QTest::keyPress(about, Qt::Key_Return);
    ASSERT_TRUE(aboutWindow->isVisible());
    QWidget* aboutHost = hostOf(aboutWindow);
    activate(aboutHost);
    for (int i = 0; i < 5; ++i) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : aboutHost;
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(target, &repeat);
        EXPECT_TRUE(aboutWindow->isVisible()) << "repeat " << i;
    }
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : aboutHost,
                      Qt::Key_Return);
    EXPECT_TRUE(aboutWindow->isVisible());
}

TEST_F(DesktopWidgetsTest, MenuBarShowsTheMenusAndTheirKeysAndF10OpensIt) {
    auto* bar = host->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Sample Tool", "Window", "Help"}));
    QMenu* application = bar->actions().first()->menu();
    ASSERT_NE(application, nullptr);
    QAction* quit = application->actions().last();
    EXPECT_EQ(quit->text(), "Quit Sample Tool");
    EXPECT_EQ(quit->shortcut().toString(QKeySequence::NativeText), "Ctrl+Q");
    // Nothing in the bar sits over the window's views.
    EXPECT_EQ(widgetOf(window->frameView())->mapTo(host, QPoint(0, 0)).y(), bar->height());

    // F10 opens the application menu: a popup in the accessibility tree.
    key(Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, application);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : host,
                    Qt::Key_Escape);

    // Dialogs have no menu bar.
    delegate->performAction("showAboutWindow:", nullptr);
    QWidget* aboutHost = hostOf(MCAboutWindowController::shared()->window());
    ASSERT_NE(aboutHost, nullptr);
    EXPECT_EQ(aboutHost->findChild<QMenuBar*>(), nullptr);
}

TEST_F(DesktopWidgetsTest, ButtonsFireOnReleaseInsideOnly) {
    QWidget* about = widgetOf(window->aboutButton());
    platform::Window* aboutWindow = MCAboutWindowController::shared()->window();
    aboutWindow->orderOut();
    // Pressed, dragged off and released outside: nothing.
    QTest::mousePress(about, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(aboutWindow->isVisible()) << "fired on press";
    QTest::mouseRelease(about, Qt::LeftButton, {}, QPoint(-50, -50));
    EXPECT_FALSE(aboutWindow->isVisible()) << "fired on a release outside";
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(aboutWindow->isVisible());
}

TEST_F(DesktopWidgetsTest, AccessibilityTreeNamesTheButtonsAndLabels) {
    std::vector<std::pair<QAccessible::Role, QString>> nodes;
    collectAccessible(QAccessible::queryAccessibleInterface(host), nodes);
    auto has = [&](QAccessible::Role role, const QString& name) {
        return std::find(nodes.begin(), nodes.end(), std::make_pair(role, name)) != nodes.end();
    };
    EXPECT_TRUE(has(QAccessible::Button, "Help"));
    EXPECT_TRUE(has(QAccessible::Button, QString::fromUtf8("About…")));
    EXPECT_TRUE(has(QAccessible::StaticText, QString::fromStdString(logPath())));
    EXPECT_TRUE(has(QAccessible::StaticText, "Log file"));
}

TEST_F(DesktopWidgetsTest, WindowsAreFramesAndDialogsAndNothingBlankOrUnreachableIsFocusable) {
    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(host);
    EXPECT_EQ(main->role(), QAccessible::Window);
    EXPECT_EQ(main->text(QAccessible::Name), "Sample Tool");
    delegate->performAction("showAboutWindow:", nullptr);
    QWidget* aboutHost = hostOf(MCAboutWindowController::shared()->window());
    ASSERT_NE(aboutHost, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(aboutHost)->role(), QAccessible::Dialog);

    window->importProgress()->setHidden(false);
    auto* progress = host->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(progress)->text(QAccessible::Name),
              "Import progress");

    for (QWidget* top : {host, aboutHost}) {
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                                   int depth) {
            if (!node || depth > 40) return;
            const QAccessible::State state = node->state();
            if (node->role() == QAccessible::StaticText && !state.invisible) {
                EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << "a blank label shows";
                EXPECT_FALSE(state.focusable) << node->text(QAccessible::Name).toStdString();
            }
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(top), 0);
    }
}

TEST_F(DesktopWidgetsTest, DialogsOpenCentredOnTheirWindowAndShareItsPalette) {
    const platform::Rect start = window->frame();
    window->setFrame(
        platform::Rect(start.x() + 137, start.y() + 41, start.width(), start.height()));
    delegate->performAction("showAboutWindow:", nullptr);
    platform::Window* about = MCAboutWindowController::shared()->window();
    // Within the decorations the platform adds round a window shown for the
    // first time (2 pixels offscreen).
    EXPECT_NEAR(about->frame().midX(), window->frame().midX(), 3);
    EXPECT_NEAR(about->frame().midY(), window->frame().midY(), 3);

    // Alerts and choosers take the windows' background.
    const platform::Color background = MCWindowContentView::interfacePalette().window;
    QMessageBox box(host);
    const QColor shown = box.palette().color(QPalette::Window);
    EXPECT_NEAR(shown.redF(), background.redComponent(), 0.01);
    EXPECT_NEAR(shown.blueF(), background.blueComponent(), 0.01);
    EXPECT_EQ(host->findChild<QMenuBar*>()->palette().color(QPalette::Window), shown);
}

TEST_F(DesktopWidgetsTest, FrenchTitlesAreWholeAtTheMinimumSize) {
    const char* saved = getenv("LANG");
    const std::string previous = saved ? saved : "";
    setenv("LANG", "fr_FR.UTF-8", 1);
    unsetenv("LANGUAGE");
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(KORVEL_APP_BUNDLE));
    UtilityFacts facts;
    facts.name = "Vexlor Utility";
    facts.logPath = "/tmp/a/rather/long/path/to/the/log/file/of/the/application.txt";
    facts.collections = {"VexlorUtility_DiagnosticReports_2026-01-01", "second"};
    {
        MCUtilityMainWindow french(facts, nullptr);
        french.setFrame(platform::Rect(100, 100, 520, 340));
        french.makeKeyAndOrderFront();
        int titles = 0;
        for (const char* english :
             {"Log file", "Media folder", "Media in library", "Diagnostic collections"}) {
            const QString title = QString::fromStdString(UtilityText(english));
            EXPECT_NE(title, english) << "not in French";
            for (QLabel* label : hostOf(&french)->findChildren<QLabel*>())
                if (label->accessibleName() == title) {
                    ++titles;
                    EXPECT_EQ(label->text(), title) << "cut at the minimum size";
                }
        }
        EXPECT_EQ(titles, 4);
        // Nor is any other text of the window's own (paths may be cut in the
        // middle), and every button's title fits its button.
        for (QLabel* label : hostOf(&french)->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->accessibleName().contains('/')) continue;
            EXPECT_EQ(label->text(), label->accessibleName()) << "cut at the minimum size";
        }
        int buttons = 0;
        for (QAbstractButton* button : hostOf(&french)->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            ++buttons;
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().remove('&')),
                      button->width())
                << button->text().toStdString();
        }
        EXPECT_GE(buttons, 3);
        french.orderOut();
    }
    if (saved)
        setenv("LANG", previous.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST_F(DesktopWidgetsTest, ResizingKeepsEveryFieldInsideTheWindow) {
    auto everythingInside = [&] {
        const QRect area = host->rect();
        for (const auto& view : window->contentView()->subviews()) {
            QWidget* w = widgetOf(view.get());
            if (!w) return ::testing::AssertionFailure() << "a view without a widget";
            const QRect r(w->mapTo(host, QPoint(0, 0)), w->size());
            if (!area.contains(r))
                return ::testing::AssertionFailure()
                       << "widget at " << r.x() << "," << r.y() << " " << r.width() << "x"
                       << r.height() << " outside " << area.width() << "x" << area.height();
        }
        return ::testing::AssertionSuccess();
    };
    const platform::Rect start = window->frame();
    window->setFrame(platform::Rect(start.x(), start.y(), 1200, 800));
    // The frame is what lies under the menu bar.
    const int bar = host->height() - widgetOf(window->frameView())->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(widgetOf(window->frameView())->size(), QSize(1200, 800));
    EXPECT_TRUE(everythingInside());
    // The About button keeps to the bottom-right corner.
    const QRect about(widgetOf(window->aboutButton())->mapTo(host, QPoint(0, 0)),
                      widgetOf(window->aboutButton())->size());
    EXPECT_EQ(host->width() - about.right() - 1, 12);
    EXPECT_EQ(host->height() - about.bottom() - 1, 8);

    EXPECT_EQ(host->minimumSize(), QSize(520, 340 + bar));
    window->setFrame(platform::Rect(start.x(), start.y(), 520, 340));
    EXPECT_TRUE(everythingInside());

    // The log path no longer fits: cut in the middle, whole in its tool tip
    // and in what is copied.
    auto* label = qobject_cast<QLabel*>(widgetOf(window->logPathLabel()));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip().toStdString(), logPath());
    label->setFocus();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), logPath());
}

TEST_F(DesktopWidgetsTest, AboutWindowBelongsToTheMainWindow) {
    delegate->performAction("showAboutWindow:", nullptr);
    MCAboutWindowController* about = MCAboutWindowController::shared();
    platform::Window* aboutWindow = about->window();
    EXPECT_EQ(aboutWindow->title(), "About Sample Tool");
    EXPECT_EQ(about->versionTextfield()->stringValue(), "6.5 (6.5.0.1)");
    EXPECT_EQ(aboutWindow->transientParent(), window);
    QWidget* aboutHost = hostOf(aboutWindow);
    ASSERT_NE(aboutHost, nullptr);
    EXPECT_EQ(aboutHost->parentWidget(), host);
    EXPECT_EQ(aboutHost->minimumSize(), aboutHost->maximumSize()) << "fixed size";
    ASSERT_NE(about->closeButton(), nullptr);
    about->closeButton()->performClick();
    EXPECT_FALSE(aboutWindow->isVisible());
}

TEST_F(DesktopWidgetsTest, HelpWithoutABrowserSaysSo) {
    platform::setURLOpener([](const std::string&) { return false; });
    std::vector<std::string> shown;
    platform::Alert::setAnswerer([&](const platform::Alert& alert) {
        shown.push_back(alert.messageText + "|" + alert.informativeText);
        return platform::Alert::kFirstButton;
    });
    window->helpButton()->performClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, shown[0].find('|')), "The help page could not be opened");
    EXPECT_NE(shown[0].find("#cshid=401"), std::string::npos) << shown[0];
}

namespace {

// The colour most pixels of `image` have.
QRgb mostFrequentColour(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Calls `inspect` with the first modal window of class T that opens, then
// closes it, while the code that opened it waits for its answer.
template <class T>
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(T*)> inspect) : mInspect(std::move(inspect)) {
        QObject::connect(&mPoll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            mPoll.stop();
            mSeen = true;
            QTest::qWait(50);  // painted once
            mInspect(dialog);
            dialog->reject();
        });
        mPoll.start(20);
    }
    bool seen() const { return mSeen; }

private:
    std::function<void(T*)> mInspect;
    QTimer mPoll;
    bool mSeen = false;
};

}  // namespace

TEST_F(DesktopWidgetsTest, HelpBoxHasTheMainWindowsBackground) {
    platform::setURLOpener([](const std::string&) { return false; });
    QImage box;
    ModalWatcher<QMessageBox> watcher([&](QMessageBox* shown) { box = shown->grab().toImage(); });
    window->helpButton()->performClick();
    ASSERT_TRUE(watcher.seen()) << "no help box";
    const QImage main = host->grab().toImage();
    const QRgb boxBackground = mostFrequentColour(box);
    EXPECT_EQ(boxBackground, mostFrequentColour(main))
        << std::hex << boxBackground << " against " << mostFrequentColour(main);
    EXPECT_EQ(
        boxBackground,
        platform::qt::toQColor(MCWindowContentView::interfacePalette().window).rgb() & 0xffffff);
}

TEST_F(DesktopWidgetsTest, AboutWindowNamesItsIconAndSpeaksTheBundlesLanguage) {
    setenv("LANG", "fr_FR.UTF-8", 1);  // the fixture puts LANG back
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(KORVEL_APP_BUNDLE));
    delegate->performAction("showAboutWindow:", nullptr);
    MCAboutWindowController* about = MCAboutWindowController::shared();
    EXPECT_EQ(about->copyrightTextfield()->stringValue(),
              "Copyright \u00A9 2026 Vexlor. Tous droits r\u00E9serv\u00E9s.");
    EXPECT_EQ(about->window()->title(), "\u00C0 propos de Vexlor Utility");

    QWidget* icon = widgetOf(about->iconImageView());
    ASSERT_NE(icon, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(icon);
    EXPECT_EQ(node->role(), QAccessible::Graphic);
    EXPECT_EQ(node->text(QAccessible::Name).toStdString(), "Ic\u00F4ne de Vexlor Utility");
    EXPECT_FALSE(node->state().invisible);
}

TEST_F(DesktopWidgetsTest, ToolkitScrollBarsTakeTheScrollersLook) {
    // A scroll bar as the folder chooser's lists show them.
    QScrollBar bar(Qt::Vertical, host);
    bar.setRange(0, 100);
    bar.setPageStep(100);  // the knob covers half the track
    bar.setGeometry(0, 0, 12, 200);
    bar.show();
    const QImage shot = bar.grab().toImage();
    const platform::InterfacePalette& palette = MCWindowContentView::interfacePalette();
    ASSERT_TRUE(palette.scrollerKnob && palette.scrollerTrack);
    // Across the bar, in the knob (top half) and in the track below it: the
    // scrollers' gradients from the left side to the right.
    auto grey = [&](int x, int y) { return shot.pixelColor(x, y).red(); };
    auto level = [](const platform::Gradient& g, double at) {
        return platform::qt::toQColor(g.interpolatedColorAt(at)).red();
    };
    const int mid = shot.width() / 2;
    EXPECT_NEAR(grey(mid, 50), level(*palette.scrollerKnob, 0.5), 4);
    EXPECT_NEAR(grey(mid, 170), level(*palette.scrollerTrack, 0.5), 4);
    // The knob darkens and the track lightens towards the right.
    EXPECT_GT(grey(3, 50), grey(shot.width() - 4, 50) + 10);
    EXPECT_LT(grey(1, 170), grey(shot.width() - 2, 170) - 10);
}

// A French session: the folder chooser's own texts are French. Says
// "French" and ends with status 0 when they are.
[[noreturn]] static void runFrenchChooser() {
    setenv("LANG", "fr_FR.UTF-8", 1);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    platform::Application::initializeToolkit(argc, argv);
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(KORVEL_APP_BUNDLE));
    QStringList texts;
    QString title;
    ModalWatcher<QFileDialog> watcher([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible()) texts << button->text().remove('&');
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible()) texts << label->text().remove('&');
    });
    const std::optional<std::string> chosen =
        platform::chooseFolder(UtilityText("Choose the media folder"), "/");
    const QStringList english = {
        "Choose", "Cancel", "Look in:", "Directory:", "Files of type:", "File name:"};
    bool french = watcher.seen() && !chosen && texts.contains("Annuler") &&
                  title == QString::fromUtf8("Choisir le dossier des médias");
    for (const QString& text : english)
        french = french && !texts.contains(text);
    fprintf(stderr, "%s: %s\n", french ? "French" : "not French",
            texts.join(" | ").toUtf8().constData());
    fflush(stderr);
    std::_Exit(french ? 0 : 1);
}

// The toolkit reads the locale once, when it starts: the French session is
// a new process of this program.
TEST(UtilityFrenchSession, FolderChooserSpeaksFrench) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runFrenchChooser(), ::testing::ExitedWithCode(0), "French");
}

TEST(UtilityBundle, FrenchLocaleGetsFrenchTexts) {
    const char* saved = getenv("LANG");
    const std::string previous = saved ? saved : "";
    setenv("LANG", "fr_FR.UTF-8", 1);
    unsetenv("LANGUAGE");
    const platform::Bundle bundle(KORVEL_APP_BUNDLE);
    EXPECT_EQ(bundle.localizedString("ISOLanguage", ""), "fr");
    EXPECT_EQ(bundle.localizedString("Log file", "Log file"), "Journal");
    EXPECT_EQ(bundle.localizedString("About %@", "About %@"), "\xC3\x80 propos de %@");
    if (saved)
        setenv("LANG", previous.c_str(), 1);
    else
        unsetenv("LANG");
}

// The utility's windows as toolkit widgets (Qt's offscreen platform, real
// key and mouse events on the real widgets): the focus order and keys, click
// on release, the accessibility tree, resizing, the About window, the help
// button without a browser, and the French bundle.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "../base/AppFixture.h"
#include "MCUtilityAppDelegate.h"
#include "platform/services/Alert.h"
#include "platform/services/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewPeer.h"
#include "ui/MCAboutWindowController.h"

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
    EXPECT_EQ(host->size(), QSize(1200, 800));
    EXPECT_TRUE(everythingInside());
    // The About button keeps to the bottom-right corner.
    const QRect about(widgetOf(window->aboutButton())->mapTo(host, QPoint(0, 0)),
                      widgetOf(window->aboutButton())->size());
    EXPECT_EQ(host->width() - about.right() - 1, 12);
    EXPECT_EQ(host->height() - about.bottom() - 1, 8);

    EXPECT_EQ(host->minimumSize(), QSize(520, 340));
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

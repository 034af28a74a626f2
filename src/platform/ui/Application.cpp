#include "platform/ui/Application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/CrashReports.h"
#include "platform/HangWatchdog.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

template <class T>
void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// The write end of the pipe the termination signals go through.
int gSignalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a pending request.
    ssize_t ignored = write(gSignalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

// A style sheet colour: rgba(r, g, b, a).
QString sheetColour(const Color& colour) {
    const QColor c = qt::toQColor(colour);
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A fill across a bar: left to right on a vertical bar, top to bottom on a
// horizontal one.
QString sheetGradient(const Gradient& gradient, bool vertical) {
    return QString("qlineargradient(x1:0, y1:0, x2:%1, y2:%2, stop:0 %3, stop:1 %4)")
        .arg(vertical ? 1 : 0)
        .arg(vertical ? 0 : 1)
        .arg(sheetColour(gradient.startColor()), sheetColour(gradient.endColor()));
}

// The toolkit's scroll bars drawn as the application's scrollers: a track and
// a rounded knob, without arrow buttons.
QString scrollBarStyleSheet(const Gradient& track, const Gradient& knob,
                            const std::optional<Color>& stroke) {
    const QString outline =
        stroke ? QString("1px solid %1").arg(sheetColour(*stroke)) : QString("none");
    QString sheet;
    for (const bool vertical : {true, false}) {
        const QString bar = vertical ? "QScrollBar:vertical" : "QScrollBar:horizontal";
        const QString size = vertical ? "width" : "height";
        const QString length = vertical ? "min-height" : "min-width";
        const QString orientation = vertical ? ":vertical" : ":horizontal";
        sheet += QString("%1 { background: %2; %3: 12px; margin: 0; border: none; }\n")
                     .arg(bar, sheetGradient(track, vertical), size);
        sheet += QString(
                     "QScrollBar::handle%1 { background: %2; border: %3; border-radius: 5px; "
                     "%4: 24px; margin: 1px; }\n")
                     .arg(orientation, sheetGradient(knob, vertical), outline, length);
        sheet += QString(
                     "QScrollBar::add-line%1, QScrollBar::sub-line%1 { %2: 0; border: none; "
                     "background: none; }\n")
                     .arg(orientation, vertical ? "height" : "width");
        sheet += QString("QScrollBar::add-page%1, QScrollBar::sub-page%1 { background: none; }\n")
                     .arg(orientation);
    }
    return sheet;
}

}  // namespace

Application& Application::shared() {
    // Never destroyed: windows that outlive main may still unregister.
    static Application* app = new Application;
    return *app;
}

void Application::initializeToolkit(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    // Kept for the process, like the application object.
    auto* qapp = new QApplication(argc, argv);
    // Quitting goes through terminate(), never through the last window closing.
    qapp->setQuitOnLastWindowClosed(false);
    // The toolkit's own texts (dialog buttons, the folder chooser) in the
    // user's language, when the system has them.
    auto* translator = new QTranslator(qapp);
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QObject::connect(qapp, &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             Application::shared().activate();
                         else
                             Application::shared().deactivate();
                     });
}

bool Application::hasToolkit() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void Application::setInterfacePalette(const InterfacePalette& colours) {
    if (!hasToolkit()) return;
    QPalette palette;
    const std::pair<QPalette::ColorRole, const Color*> roles[] = {
        {QPalette::Window, &colours.window},
        {QPalette::WindowText, &colours.windowText},
        {QPalette::Base, &colours.base},
        {QPalette::AlternateBase, &colours.window},
        {QPalette::Text, &colours.text},
        {QPalette::Button, &colours.button},
        {QPalette::ButtonText, &colours.buttonText},
        {QPalette::Highlight, &colours.highlight},
        {QPalette::HighlightedText, &colours.highlightedText},
        {QPalette::ToolTipBase, &colours.base},
        {QPalette::ToolTipText, &colours.text},
        {QPalette::PlaceholderText, &colours.disabledText},
    };
    for (const auto& [role, colour] : roles)
        palette.setColor(role, qt::toQColor(*colour));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, qt::toQColor(colours.disabledText));
    QApplication::setPalette(palette);
    if (colours.scrollerTrack && colours.scrollerKnob)
        qApp->setStyleSheet(scrollBarStyleSheet(*colours.scrollerTrack, *colours.scrollerKnob,
                                                colours.scrollerStroke));
}

void Application::setDesktopIdentity(const std::string& desktopFileName,
                                     const std::string& iconPath) {
    if (!hasToolkit()) return;
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopFileName));
    if (!iconPath.empty()) QApplication::setWindowIcon(QIcon(QString::fromStdString(iconPath)));
}

bool Application::terminateOnSignals() {
    if (gSignalPipe[0] >= 0) return true;
    if (!QCoreApplication::instance()) return false;
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier =
        new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        Application& app = Application::shared();
        if (!app.isTerminating()) app.terminate(nullptr);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        if (sigaction(signal, &action, nullptr) != 0) return false;
    return true;
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
    mMainMenu = std::move(menu);
    for (Window* w : mWindows)
        w->installMenuBar();
}

bool Application::performKeyEquivalent(const Event& event) {
    if (event.isARepeat) return false;
    return mMainMenu && mMainMenu->performKeyEquivalent(event);
}

void Application::finishLaunching() {
    if (mLaunched) return;
    mLaunched = true;
    if (mDelegate) mDelegate->applicationWillFinishLaunching();
}

int Application::run() {
    if (!hasToolkit() || mTerminating) return 0;
    finishLaunching();
    mRunning = true;
    // The toolkit has loaded its plugins by now: crash reports list them too.
    refreshCrashBinaries();
    // A watchdog writes a hang report when the loop stops turning; a timer
    // of the loop tells it that it turns.
    const bool watched = crashReporterInstalled() && startHangWatchdog(hangWatchdogSeconds());
    QTimer turns;
    if (watched) {
        turns.setInterval(std::clamp(static_cast<int>(hangWatchdogSeconds() * 250), 10, 1000));
        QObject::connect(&turns, &QTimer::timeout, [] { noteMainLoopTurn(); });
        turns.start();
    }
    const int code = QApplication::exec();
    if (watched) stopHangWatchdog();
    mRunning = false;
    return code;
}

void Application::terminate(Object*) {
    if (mDelegate &&
        mDelegate->applicationShouldTerminate() == ApplicationDelegate::TerminateReply::Cancel)
        return;
    mTerminating = true;
    NotificationCenter::defaultCenter().postNotification(kWillTerminateNotification, this);
    if (mDelegate) mDelegate->applicationWillTerminate();
    if (mRunning) QCoreApplication::exit(0);
}

void Application::activate() {
    if (mActive) return;
    if (mDelegate) mDelegate->applicationWillBecomeActive();
    mActive = true;
    NotificationCenter::defaultCenter().postNotification(kDidBecomeActiveNotification, this);
}

void Application::deactivate() {
    if (!mActive) return;
    mActive = false;
    if (mDelegate) mDelegate->applicationDidResignActive();
    NotificationCenter::defaultCenter().postNotification(kDidResignActiveNotification, this);
}

void Application::hide(Object*) {
    if (mHidden) return;
    NotificationCenter::defaultCenter().postNotification(kWillHideNotification, this);
    mHiddenWindows.clear();
    for (Window* w : std::vector<Window*>(mWindows)) {
        if (!w->isVisible()) continue;
        mHiddenWindows.push_back(w);
        w->orderOut();
    }
    mHidden = true;
    NotificationCenter::defaultCenter().postNotification(kDidHideNotification, this);
}

void Application::unhide(Object*) {
    if (!mHidden) return;
    NotificationCenter::defaultCenter().postNotification(kWillUnhideNotification, this);
    mHidden = false;
    const std::vector<Window*> windows = std::move(mHiddenWindows);
    mHiddenWindows.clear();
    for (Window* w : windows)
        if (std::find(mWindows.begin(), mWindows.end(), w) != mWindows.end()) w->orderFront();
    NotificationCenter::defaultCenter().postNotification(kDidUnhideNotification, this);
}

void Application::beginModalSession(Window* window) {
    if (!window) return;
    mModalStack.push_back(window);
    mModalWindow = window;
    didChangeValueForKey("modalWindow");
}

void Application::endModalSession(Window* window) {
    const auto it = std::find(mModalStack.rbegin(), mModalStack.rend(), window);
    if (it == mModalStack.rend()) return;
    mModalStack.erase(std::next(it).base());
    mModalWindow = mModalStack.empty() ? nullptr : mModalStack.back();
    didChangeValueForKey("modalWindow");
}

void Application::addWindowsItem(Window* window, std::string_view title, bool isFilename) {
    if (!window) return;
    for (WindowsMenuItem& item : mWindowsMenu) {
        if (item.window == window) {
            item.title = std::string(title);
            item.isFilename = isFilename;
            return;
        }
    }
    mWindowsMenu.push_back({window, std::string(title), isFilename});
}

void Application::changeWindowsItem(Window* window, std::string_view title, bool isFilename) {
    for (WindowsMenuItem& item : mWindowsMenu) {
        if (item.window == window) {
            item.title = std::string(title);
            item.isFilename = isFilename;
        }
    }
}

void Application::removeWindowsItem(Window* window) {
    mWindowsMenu.erase(std::remove_if(mWindowsMenu.begin(), mWindowsMenu.end(),
                                      [window](const auto& i) { return i.window == window; }),
                       mWindowsMenu.end());
}

void Application::windowCreated(Window* window) {
    mWindows.push_back(window);
}

void Application::windowDestroyed(Window* window) {
    eraseValue(mWindows, window);
    eraseValue(mHiddenWindows, window);
    removeWindowsItem(window);
    if (mKeyWindow == window) mKeyWindow = nullptr;
    if (mMainWindow == window) mMainWindow = nullptr;
    if (std::find(mModalStack.begin(), mModalStack.end(), window) != mModalStack.end())
        endModalSession(window);
}

void Application::windowOrderedOut(Window* window) {
    if (mKeyWindow == window) setKeyWindow(nullptr);
    if (mMainWindow == window) setMainWindow(nullptr);
}

void Application::windowClosed(Window*) {
    if (!mTerminatesAfterLastWindowClosed || !mRunning || mTerminating) return;
    for (const Window* w : mWindows)
        if (w->isVisible()) return;
    terminate(nullptr);
}

void Application::setKeyWindow(Window* window) {
    if (mKeyWindow == window) return;
    Window* old = mKeyWindow;
    mKeyWindow = window;
    if (old) old->resignKeyWindow();
    if (window) window->becomeKeyWindow();
}

void Application::setMainWindow(Window* window) {
    if (mMainWindow == window) return;
    Window* old = mMainWindow;
    mMainWindow = window;
    if (old) old->resignMainWindow();
    if (window) window->becomeMainWindow();
}

}  // namespace platform

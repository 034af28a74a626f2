#include "platform/ui/Application.h"

#include <QApplication>

#include <algorithm>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

template <class T>
void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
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

int Application::run() {
    if (!hasToolkit() || mTerminating) return 0;
    mRunning = true;
    const int code = QApplication::exec();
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

#include "ViewerAppDelegate.h"

#include <cstdlib>
#include <string_view>

#include "platform/Bundle.h"
#include "platform/media/PlatformCodecs.h"
#include "platform/ui/Application.h"

namespace viewer {

std::unique_ptr<ViewerAppDelegate> ViewerAppDelegate::create() {
    std::unique_ptr<ViewerAppDelegate> delegate(new ViewerAppDelegate());
    delegate->mApplication = std::make_unique<MCApplication4>();
    delegate->mApplication->SetUserAlertHandler(delegate.get());
    delegate->mApplication->InstallCrashReports();
    if (!delegate->mApplication->AppInitialisation()) return nullptr;
    return delegate;
}

ViewerAppDelegate::~ViewerAppDelegate() = default;

void ViewerAppDelegate::applicationWillFinishLaunching() {
    if (!mApplication) return;
    // The toolkit's and FFmpeg's readers behind our codecs, before any file is read.
    platform::media::registerPlatformCodecs();
    mWindow = std::make_unique<ViewerWindow>(mApplication.get(), this);
    platform::Application& application = platform::Application::shared();
    application.setMainMenu(mWindow->mainMenu());
    adoptFamilyInterface();
}

platform::ApplicationDelegate::TerminateReply ViewerAppDelegate::applicationShouldTerminate() {
    return TerminateReply::Now;
}

void ViewerAppDelegate::applicationWillTerminate() {
    if (!mApplication) return;
    // A read still running ends first; its result is dropped.
    mWindow.reset();
    mApplication->AppTermination();
    mApplication.reset();  // ends the reporter scope and releases the log
}

void ViewerAppDelegate::showAboutWindow() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string name = bundle.infoValue("CFBundleName");
    showBundleAboutWindow(mWindow.get(), Text("About %@", name), Text("Close"),
                          bundle.infoValue("CFBundleShortVersionString") + " (" +
                              bundle.infoValue("CFBundleVersion") + ")",
                          Text("%@ icon", name));
}

void ViewerAppDelegate::openArguments(const std::vector<std::string>& paths) {
    if (!mWindow || paths.empty()) return;
    mWindow->openFiles(paths);
    const char* platformName = getenv("QT_QPA_PLATFORM");
    if (platformName && std::string_view(platformName) == "offscreen")
        mWindow->waitUntilShown(kHeadlessReadSeconds);
    else if (mWindow->isVisible())
        mWindow->activateOnScreen();
}

void ViewerAppDelegate::performAction(std::string_view action, platform::Object* sender) {
    if (action == "showAboutWindow:")
        showAboutWindow();
    else if (action == "terminate:")
        platform::Application::shared().terminate(sender);
}

}  // namespace viewer

#include "MCUtilityAppDelegate.h"

#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "ui/MCAboutWindowController.h"

std::unique_ptr<MCUtilityAppDelegate> MCUtilityAppDelegate::create() {
    std::unique_ptr<MCUtilityAppDelegate> delegate(new MCUtilityAppDelegate());
    delegate->mApplication = std::make_unique<MCApplication4>();
    delegate->mApplication->SetUserAlertHandler(delegate.get());
    delegate->mApplication->InstallCrashReports();
    if (!delegate->mApplication->AppInitialisation()) return nullptr;
    return delegate;
}

MCUtilityAppDelegate::~MCUtilityAppDelegate() = default;

void MCUtilityAppDelegate::applicationWillFinishLaunching() {
    if (!mApplication) return;
    mWindow = std::make_unique<MCUtilityMainWindow>(UtilityFacts::gather(*mApplication), this);
    mHelpButton = mWindow->helpButton();
    mHelpButton->setTag(kHelpButtonTag);
}

platform::ApplicationDelegate::TerminateReply MCUtilityAppDelegate::applicationShouldTerminate() {
    MCApplication4* application = MCApplication4::GetApplicationInstance();
    if (!application || application->CanQuit()) return TerminateReply::Now;
    if (mWindow) mWindow->makeKeyAndOrderFront();
    return TerminateReply::Cancel;
}

void MCUtilityAppDelegate::applicationWillTerminate() {
    if (!mApplication) return;
    mApplication->AppTermination();
    mApplication.reset();  // ends the reporter scope and releases the log
}

void MCUtilityAppDelegate::showAboutWindow() {
    MCAboutWindowController* about = MCAboutWindowController::shared();
    about->window()->makeKeyAndOrderFront();
    const platform::Bundle& bundle = platform::Bundle::main();
    about->setVersionString(bundle.infoValue("CFBundleShortVersionString"));
    about->setAboutString("");
    about->setAppName(bundle.infoValue("CFBundleName"));
    about->setCopyrightString(bundle.infoValue("NSHumanReadableCopyright"));
}

void MCUtilityAppDelegate::performAction(std::string_view action, platform::Object* sender) {
    if (action == "showHelpWindow:")
        showHelpWindow(dynamic_cast<platform::Control*>(sender));
    else if (action == "showAboutWindow:")
        showAboutWindow();
    else if (action == "terminate:")
        platform::Application::shared().terminate(sender);
}

#include "MCUtilityAppDelegate.h"

#include "platform/Bundle.h"
#include "platform/ui/Application.h"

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
    mWindow->setMediaLibrary(std::make_unique<UtilityMediaLibrary>(*mApplication));
    mHelpButton = mWindow->helpButton();
    mHelpButton->setTag(kHelpButtonTag);
    platform::Application& application = platform::Application::shared();
    application.setMainMenu(mWindow->mainMenu());
    adoptFamilyInterface();
}

platform::ApplicationDelegate::TerminateReply MCUtilityAppDelegate::applicationShouldTerminate() {
    MCApplication4* application = MCApplication4::GetApplicationInstance();
    if (!application || application->CanQuit()) return TerminateReply::Now;
    if (mWindow) mWindow->makeKeyAndOrderFront();
    return TerminateReply::Cancel;
}

void MCUtilityAppDelegate::applicationWillTerminate() {
    if (!mApplication) return;
    // An import still running ends first: it reports to the application's log.
    if (mWindow && mWindow->mediaLibrary()) mWindow->mediaLibrary()->joinImport();
    mApplication->AppTermination();
    mApplication.reset();  // ends the reporter scope and releases the log
}

void MCUtilityAppDelegate::showAboutWindow() {
    const std::string name = platform::Bundle::main().infoValue("CFBundleName");
    showBundleAboutWindow(mWindow.get(), UtilityText("About %@", name), UtilityText("Close"),
                          UtilityLongVersion(), UtilityText("%@ icon", name));
}

void MCUtilityAppDelegate::performAction(std::string_view action, platform::Object* sender) {
    if (action == "showHelpWindow:")
        showHelpWindow(dynamic_cast<platform::Control*>(sender));
    else if (action == "showAboutWindow:")
        showAboutWindow();
    else if (action == "chooseMediaFolder:" && mWindow)
        mWindow->chooseMediaFolder();
    else if (action == "importMedia:" && mWindow)
        mWindow->importMedia();
    else if (action == "performMiniaturize:" && mWindow)
        mWindow->miniaturize();
    else if (action == "terminate:")
        platform::Application::shared().terminate(sender);
}

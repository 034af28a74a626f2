#include "MCUtilityAppDelegate.h"

std::unique_ptr<MCUtilityAppDelegate> MCUtilityAppDelegate::create() {
    std::unique_ptr<MCUtilityAppDelegate> delegate(new MCUtilityAppDelegate());
    delegate->mApplication = std::make_unique<MCApplication4>();
    delegate->mApplication->SetUserAlertHandler(delegate.get());
    delegate->mApplication->InstallCrashReports();
    if (!delegate->mApplication->AppInitialisation()) return nullptr;
    return delegate;
}

MCUtilityAppDelegate::~MCUtilityAppDelegate() = default;

platform::ApplicationDelegate::TerminateReply MCUtilityAppDelegate::applicationShouldTerminate() {
    MCApplication4* application = MCApplication4::GetApplicationInstance();
    if (!application || application->CanQuit()) return TerminateReply::Now;
    // The main window comes to the front here once the utility has one.
    return TerminateReply::Cancel;
}

void MCUtilityAppDelegate::applicationWillTerminate() {
    if (!mApplication) return;
    mApplication->AppTermination();
    mApplication.reset();  // ends the reporter scope and releases the log
}

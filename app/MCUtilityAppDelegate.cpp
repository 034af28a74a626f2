#include "MCUtilityAppDelegate.h"

#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/MCAboutWindowController.h"
#include "ui/windows/MCWindowContentView.h"

namespace {

// The application's icon among the bundle's resources ("CFBundleIconFile").
std::string IconPath() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string file = bundle.infoValue("CFBundleIconFile");
    const size_t dot = file.rfind('.');
    if (file.empty() || dot == std::string::npos) return {};
    return bundle.pathForResource(file.substr(0, dot), file.substr(dot + 1), "");
}

}  // namespace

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
    // Alerts, the folder chooser and the menus in the windows' colours.
    platform::Application::setInterfacePalette(MCWindowContentView::interfacePalette());
    // Docks and task bars tie the windows to the desktop entry of this name.
    platform::Application::setDesktopIdentity(platform::Bundle::main().identifier(), IconPath());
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
    MCAboutWindowController* about = MCAboutWindowController::shared();
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string name = bundle.infoValue("CFBundleName");
    platform::Window* window = about->window();
    window->setTitle(UtilityText("About %@", name));
    window->setTransientParent(mWindow.get());
    about->closeButton()->setTitle(UtilityText("Close"));
    if (!dynamic_cast<platform::ImageView*>(about->iconImageView())) {
        if (std::shared_ptr<platform::Image> icon = platform::Image::fromFile(IconPath())) {
            auto view = std::make_shared<platform::ImageView>(about->iconImageView()->frame());
            view->setImage(std::move(icon));
            about->setIconImage(view);
        }
    }
    about->iconImageView()->setAccessibilityLabel(UtilityText("%@ icon", name));
    about->setVersionString(UtilityLongVersion());
    about->setAboutString("");
    about->setAppName(name);
    // The information file's texts in the interface language, when translated.
    about->setCopyrightString(bundle.localizedString(
        "NSHumanReadableCopyright", bundle.infoValue("NSHumanReadableCopyright"), "InfoPlist"));
    window->makeKeyAndOrderFront();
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

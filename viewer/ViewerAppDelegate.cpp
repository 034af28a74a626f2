#include "ViewerAppDelegate.h"

#include "platform/Bundle.h"
#include "platform/media/PlatformCodecs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/MCAboutWindowController.h"
#include "ui/windows/MCWindowContentView.h"

namespace viewer {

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
    platform::Application::setInterfacePalette(MCWindowContentView::interfacePalette());
    platform::Application::setDesktopIdentity(platform::Bundle::main().identifier(), IconPath());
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
    MCAboutWindowController* about = MCAboutWindowController::shared();
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string name = bundle.infoValue("CFBundleName");
    platform::Window* window = about->window();
    window->setTitle(Text("About %@", name));
    window->setTransientParent(mWindow.get());
    about->closeButton()->setTitle(Text("Close"));
    if (!dynamic_cast<platform::ImageView*>(about->iconImageView())) {
        if (std::shared_ptr<platform::Image> icon = platform::Image::fromFile(IconPath())) {
            auto view = std::make_shared<platform::ImageView>(about->iconImageView()->frame());
            view->setImage(std::move(icon));
            about->setIconImage(view);
        }
    }
    about->setVersionString(bundle.infoValue("CFBundleShortVersionString") + " (" +
                            bundle.infoValue("CFBundleVersion") + ")");
    about->setAboutString("");
    about->setAppName(name);
    about->setCopyrightString(bundle.infoValue("NSHumanReadableCopyright"));
    window->makeKeyAndOrderFront();
}

void ViewerAppDelegate::performAction(std::string_view action, platform::Object* sender) {
    if (action == "showAboutWindow:")
        showAboutWindow();
    else if (action == "terminate:")
        platform::Application::shared().terminate(sender);
}

}  // namespace viewer

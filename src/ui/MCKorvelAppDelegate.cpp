#include "ui/MCKorvelAppDelegate.h"

#include "platform/Bundle.h"
#include "platform/PlatformString.h"
#include "platform/services/Alert.h"
#include "platform/services/MainThread.h"
#include "platform/services/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/Window.h"
#include "ui/MCAboutWindowController.h"
#include "ui/MCStatusCenter.h"
#include "ui/additions/LocalisedString.h"
#include "ui/windows/MCWindowContentView.h"

namespace {

struct AlertRow {
    const char* buttons[3];
    platform::Alert::Style style;
};

// Buttons and style of each user alert type; types outside the table use the last row.
AlertRow RowFor(EAlertType type) {
    using S = platform::Alert::Style;
    switch (static_cast<int>(type)) {
        case 1:
            return {{"str_Yes", "str_No", nullptr}, S::Warning};
        case 2:
            return {{"str_Yes", "str_No", "str_Cancel"}, S::Warning};
        case 3:
            return {{"str_Quit", nullptr, nullptr}, S::Warning};
        case 4:
            return {
                {"str_Label_ReplaceAllInstance", "str_Label_ReplacePickedInstance", "str_Cancel"},
                S::Warning};
        case 5:
        case 8:
            return {{"str_Ok", nullptr, nullptr}, S::Critical};
        case 6:
        case 9:
            return {{"str_Yes", "str_No", nullptr}, S::Critical};
        case 7:
        case 10:
            return {{"str_Quit", nullptr, nullptr}, S::Critical};
        default:
            return {{"str_Ok", nullptr, nullptr}, S::Warning};
    }
}

// Runs an alert on the main thread and answers its platform button code.
int RunAlert(platform::Alert& alert) {
    int answer = platform::Alert::kFirstButton;
    platform::runOnMainThreadSync([&] { answer = alert.runModal(); });
    return answer;
}

}  // namespace

MCKorvelAppDelegate::MCKorvelAppDelegate() = default;

std::string MCKorvelAppDelegate::bundleIconPath() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string file = bundle.infoValue("CFBundleIconFile");
    const size_t dot = file.rfind('.');
    if (file.empty() || dot == std::string::npos) return {};
    return bundle.pathForResource(file.substr(0, dot), file.substr(dot + 1), "");
}

void MCKorvelAppDelegate::adoptFamilyInterface() {
    platform::Application::setInterfacePalette(MCWindowContentView::interfacePalette());
    platform::Application::setDesktopIdentity(platform::Bundle::main().identifier(),
                                              bundleIconPath());
}

void MCKorvelAppDelegate::showBundleAboutWindow(platform::Window* parent, const std::string& title,
                                                const std::string& closeTitle,
                                                const std::string& version,
                                                const std::string& iconLabel) {
    MCAboutWindowController* about = MCAboutWindowController::shared();
    const platform::Bundle& bundle = platform::Bundle::main();
    platform::Window* window = about->window();
    window->setTitle(title);
    window->setTransientParent(parent);
    about->closeButton()->setTitle(closeTitle);
    if (!dynamic_cast<platform::ImageView*>(about->iconImageView())) {
        if (std::shared_ptr<platform::Image> icon = platform::Image::fromFile(bundleIconPath())) {
            auto view = std::make_shared<platform::ImageView>(about->iconImageView()->frame());
            view->setImage(std::move(icon));
            about->setIconImage(view);
        }
    }
    about->iconImageView()->setAccessibilityLabel(iconLabel);
    about->setVersionString(version);
    about->setAboutString("");
    about->setAppName(bundle.infoValue("CFBundleName"));
    // The information file's texts in the interface language, when translated.
    about->setCopyrightString(bundle.localizedString(
        "NSHumanReadableCopyright", bundle.infoValue("NSHumanReadableCopyright"), "InfoPlist"));
    window->makeKeyAndOrderFront();
}
MCKorvelAppDelegate::~MCKorvelAppDelegate() = default;

int MCKorvelAppDelegate::showModalAlertWithStyle(int style, const std::string& title,
                                                 const std::string& message,
                                                 const std::string& defaultButtonTitle,
                                                 const std::string& alternateButtonTitle,
                                                 const std::string& otherButtonTitle) {
    platform::Alert alert;
    alert.messageText = title;
    alert.informativeText = message;  // shown as it is: a "%" stays a "%"
    alert.style = style == kCriticalAlertStyle ? platform::Alert::Style::Critical
                                               : platform::Alert::Style::Warning;
    // Codes by role, in the order the buttons are added.
    std::vector<int> codes;
    const std::pair<const std::string*, int> buttons[] = {
        {&defaultButtonTitle, kAlertDefaultReturn},
        {&alternateButtonTitle, kAlertAlternateReturn},
        {&otherButtonTitle, kAlertOtherReturn}};
    for (const auto& [buttonTitle, code] : buttons) {
        if (buttonTitle->empty()) continue;
        alert.addButton(*buttonTitle);
        codes.push_back(code);
    }
    const size_t index = static_cast<size_t>(RunAlert(alert) - platform::Alert::kFirstButton);
    return index < codes.size() ? codes[index] : kAlertDefaultReturn;
}

int MCKorvelAppDelegate::showPlatformUserAlertWithType(EAlertType type, const std::string& stringID,
                                                       const std::string& message) {
    platform::Alert alert;
    alert.messageText = localizedString(stringID);
    if (stringID == "str_SaveRender_Alert_Title" ||
        stringID == "str_AlertCannotCreateObjectFromGeometry") {
        alert.informativeText =
            message.empty() ? localizedString("str_SaveRender_Alert_Msg") : message;
        alert.addButton(localizedString("str_Ok"));
        alert.style = platform::Alert::Style::Critical;
        RunAlert(alert);
        return 0;
    }
    alert.informativeText = platform::replacingPercentEscapes(message);
    const AlertRow row = RowFor(type);
    for (const char* button : row.buttons)
        if (button) alert.addButton(localizedString(button));
    alert.style = row.style;
    const int answer = RunAlert(alert);
    const bool first = answer == platform::Alert::kFirstButton;
    const bool second = answer == platform::Alert::kSecondButton;
    const bool third = answer == platform::Alert::kThirdButton;
    switch (static_cast<int>(type)) {
        case 1:
        case 6:
        case 9:
            return first ? 1 : 2;
        case 2:
            return first ? 1 : second ? 2 : third ? 3 : 0;
        case 4:
            return third ? 3 : first ? 1 : 2;
        default:
            return 0;
    }
}

std::string MCKorvelAppDelegate::helpAddress(long tag) {
    const platform::Bundle& bundle = platform::Bundle::main();
    std::string base = bundle.infoValue("VXHelpBaseURL");
    const std::string file = bundle.localizedString("HelpFile");
    // Joined as a path component: one "/" between the two.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string address = base + "/" + file;
    char anchor[64];
    snprintf(anchor, sizeof anchor, "#cshid=%ld", tag);
    return address + anchor;
}

void MCKorvelAppDelegate::showHelpWindow(const platform::Control* sender) {
    const std::string address = helpAddress(sender ? sender->tag() : 0);
    if (platform::openURL(address)) return;
    // Nothing on this desktop opens web addresses: say so rather than nothing.
    const platform::Bundle& bundle = platform::Bundle::main();
    platform::Alert alert;
    alert.messageText = bundle.localizedString("The help page could not be opened",
                                               "The help page could not be opened");
    alert.informativeText =
        bundle.localizedString("No application is set up to open web addresses. The help is at:",
                               "No application is set up to open web addresses. The help is at:") +
        "\n" + address;
    alert.style = platform::Alert::Style::Informational;
    alert.addButton(localizedString("str_Ok"));
    RunAlert(alert);
}

void MCKorvelAppDelegate::notifyUserWithTitle(const std::string& title,
                                              const std::string& message) {
    const platform::SystemVersion version = platform::SystemVersion::current();
    if (version.majorVersion <= 9 || version.minorVersion <= 7) return;
    platform::deliverUserNotification({title, message, true});
}

void MCKorvelAppDelegate::applicationWillBecomeActive() {
    MCStatusCenter::shared()->setIsApplicationActive(true);
}

void MCKorvelAppDelegate::applicationDidResignActive() {
    MCStatusCenter::shared()->setIsApplicationActive(false);
}

#include "ui/MCAboutWindowController.h"

#include <mutex>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "ui/windows/MCBaseWindow.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;

namespace {

std::shared_ptr<platform::TextField> Label(const Rect& frame) {
    auto label = std::make_shared<platform::TextField>(frame);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(true);
    label->setTextColor(platform::Color::white());
    label->setAlignment(platform::TextAlignment::Center);
    return label;
}

}  // namespace

MCAboutWindowController* MCAboutWindowController::shared() {
    static std::once_flag once;
    static MCAboutWindowController* instance = nullptr;
    std::call_once(once, [] { instance = new MCAboutWindowController(); });
    return instance;
}

MCAboutWindowController::MCAboutWindowController() {
    loadWindow();
}

void MCAboutWindowController::loadWindow() {
    mWindow = std::make_unique<MCBaseWindow>(Rect(200, 200, 360, 260),
                                             platform::Window::Titled | platform::Window::Closable);
    mWindow->setTitle("About");
    auto content = std::make_shared<MCWindowContentView>();
    mWindow->setContentView(content);
    mIconImageView = std::make_shared<platform::View>(Rect(148, 180, 64, 64));
    mAppNameTextfield = Label(Rect(20, 150, 320, 22));
    mVersionTextfield = Label(Rect(20, 126, 320, 20));
    mAboutTextfield = Label(Rect(20, 90, 320, 34));
    mCopyrightTextfield = Label(Rect(20, 60, 320, 20));
    mCloseButton = std::make_shared<platform::Button>(Rect(130, 14, 100, 28));
    mCloseButton->setTitle("Close");
    mCloseButton->setKeyEquivalent("\r");
    mCloseButton->setTarget(this);
    mCloseButton->setAction("performClose:");
    for (const std::shared_ptr<platform::View>& view :
         std::initializer_list<std::shared_ptr<platform::View>>{mIconImageView, mAppNameTextfield,
                                                                mVersionTextfield, mAboutTextfield,
                                                                mCopyrightTextfield, mCloseButton})
        content->addSubview(view);
    setWindow(mWindow.get());
}

void MCAboutWindowController::performAction(std::string_view action, platform::Object*) {
    if (action == "performClose:") mWindow->performClose();
}

void MCAboutWindowController::setIconImage(std::shared_ptr<platform::View> image) {
    platform::View* content = mWindow->contentView();
    if (mIconImageView) mIconImageView->removeFromSuperview();
    mIconImageView = std::move(image);
    // Under the texts and the button, where the first icon view was.
    if (mIconImageView && content)
        content->addSubview(mIconImageView, platform::View::Order::Below, nullptr);
}

void MCAboutWindowController::setVersionString(std::string_view text) {
    mVersionTextfield->setStringValue(text);
}

void MCAboutWindowController::setAppName(std::string_view text) {
    mAppNameTextfield->setStringValue(text);
}

void MCAboutWindowController::setAboutString(std::string_view text) {
    mAboutTextfield->setStringValue(text);
}

void MCAboutWindowController::setCopyrightString(std::string_view text) {
    mCopyrightTextfield->setStringValue(text);
}

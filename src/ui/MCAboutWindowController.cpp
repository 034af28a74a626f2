#include "ui/MCAboutWindowController.h"

#include <mutex>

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
    mWindow = std::make_unique<MCBaseWindow>(Rect(200, 200, 360, 220),
                                             platform::Window::Titled | platform::Window::Closable);
    mWindow->setTitle("AboutWindow");
    auto content = std::make_shared<MCWindowContentView>();
    mWindow->setContentView(content);
    mIconImageView = std::make_shared<platform::View>(Rect(148, 140, 64, 64));
    mAppNameTextfield = Label(Rect(20, 110, 320, 22));
    mVersionTextfield = Label(Rect(20, 86, 320, 20));
    mAboutTextfield = Label(Rect(20, 50, 320, 34));
    mCopyrightTextfield = Label(Rect(20, 14, 320, 20));
    for (const std::shared_ptr<platform::View>& view :
         std::initializer_list<std::shared_ptr<platform::View>>{mIconImageView, mAppNameTextfield,
                                                                mVersionTextfield, mAboutTextfield,
                                                                mCopyrightTextfield})
        content->addSubview(view);
    setWindow(mWindow.get());
}

void MCAboutWindowController::setIconImage(std::shared_ptr<platform::View> image) {
    platform::View* content = mWindow->contentView();
    if (mIconImageView) mIconImageView->removeFromSuperview();
    mIconImageView = std::move(image);
    if (mIconImageView && content) content->addSubview(mIconImageView);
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

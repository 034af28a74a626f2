// The About window: icon, version, application name, about text and
// copyright, and a Close button that Return, Escape and Ctrl+W also press.
// Fixed in size. One controller per process, made on first use (exactly
// once, also under concurrent first calls); its window is used on the main
// thread.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Control.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextField;
class View;
class Window;
}  // namespace platform

/// The About window's controller: icon, version, application name, about
/// text and copyright, and a Close button that Return, Escape and Ctrl+W also
/// press. Fixed in size. Use the window on the main thread.
class MCAboutWindowController : public platform::WindowController, public platform::ActionTarget {
public:
    /// The one controller, made with its window on first use (exactly once,
    /// also under concurrent first calls) and kept for the process; the
    /// window is not shown.
    static MCAboutWindowController* shared();

    /// Replaces the icon view by `image` (shared with the caller; null
    /// leaves no icon), placed under the texts and the button at its own
    /// frame.
    void setIconImage(std::shared_ptr<platform::View> image);
    /// Set the texts of the version, application name, about and copyright
    /// fields.
    ///@{
    void setVersionString(std::string_view text);
    void setAppName(std::string_view text);
    void setAboutString(std::string_view text);
    void setCopyrightString(std::string_view text);
    ///@}

    /// The window's views, owned by the controller; the icon view may be null.
    ///@{
    platform::View* iconImageView() const { return mIconImageView.get(); }
    platform::TextField* versionTextfield() const { return mVersionTextfield.get(); }
    platform::TextField* appNameTextfield() const { return mAppNameTextfield.get(); }
    platform::TextField* aboutTextfield() const { return mAboutTextfield.get(); }
    platform::TextField* copyrightTextfield() const { return mCopyrightTextfield.get(); }
    platform::Button* closeButton() const { return mCloseButton.get(); }
    ///@}

    /// The Close button's action closes the window.
    void performAction(std::string_view action, platform::Object* sender) override;

private:
    MCAboutWindowController();
    /// The window described as "AboutWindow": a small dark panel with the fields.
    void loadWindow();

    std::unique_ptr<platform::Window> mWindow;
    std::shared_ptr<platform::View> mIconImageView;
    std::shared_ptr<platform::TextField> mVersionTextfield;
    std::shared_ptr<platform::TextField> mAppNameTextfield;
    std::shared_ptr<platform::TextField> mAboutTextfield;
    std::shared_ptr<platform::TextField> mCopyrightTextfield;
    std::shared_ptr<platform::Button> mCloseButton;
};

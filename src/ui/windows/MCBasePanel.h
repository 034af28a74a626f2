// The family's floating tool panel. Once loaded (awakeFromNib) it floats
// above other windows only while the application is active, the main window
// shows no sheet, no modal window runs and it shares the main window's
// screen; it is listed in the Window menu under its title; on systems before
// 10.10 it draws a title bar of its own; and it closes its drawers while it
// is ordered out or the application is hidden, reopening them afterwards
// when one was open. Its observations use a private context and end when the
// panel is destroyed. Owns its title label. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Drawer.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Object.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

class MCBasePanel : public platform::Panel,
                    public platform::KeyValueObserver,
                    public platform::DrawerDelegate {
public:
    using platform::Panel::Panel;
    ~MCBasePanel() override;

    /// The label of the panel's own title bar; null on 10.10 and later.
    platform::TextField* titleLabel() const { return mTitleLabel.get(); }

    void awakeFromNib() override;
    /// On systems before 10.10: a new title label and title-bar background
    /// in the frame view, below everything else.
    void customizeTitleBar();
    /// On systems before 10.10: white while key or main, light grey otherwise.
    void updateTitleLabelTextColor();
    /// The application delegate's window (directly or through its window
    /// controller) when it names one, else the application's main window.
    platform::Window* appMainWindow() const;
    void updateWindowLevel();
    void addToWindowMenu();

    void observeValueForKeyPath(const std::string& keyPath, platform::Object* object,
                                void* context) override;

    void becomeKeyWindow() override;
    void resignKeyWindow() override;
    void becomeMainWindow() override;
    void resignMainWindow() override;
    bool isExcludedFromWindowsMenu() const override { return false; }
    /// Then reopens the drawers when one was open.
    void orderFront() override;
    /// Then remembers whether a drawer was open and closes them all.
    void orderOut() override;

    void applicationWillHideNotification(const platform::Notification& notification);
    void applicationDidHideNotification(const platform::Notification& notification);
    void applicationDidUnhideNotification(const platform::Notification& notification);

    /// Whether a drawer was open when the status was last saved (NO before).
    bool wasDrawerOpen() const;
    void setWasDrawerOpen(bool open);
    /// Becomes every drawer's delegate and remembers whether one is open.
    void saveDrawerStatus();
    void closeDrawers();
    /// Opens every drawer when one was open.
    void restoreDrawerStatus();
    /// The drawer's window shows (alpha 1) or vanishes (alpha 0).
    void drawerWillOpen(const platform::Notification& notification) override;
    void drawerWillClose(const platform::Notification& notification) override;

private:
    std::shared_ptr<platform::TextField> mTitleLabel;
    bool mAwoken = false;
    bool mObservingTitle = false;
    /// The main window whose sheets are observed, as found when loaded.
    platform::Window* mObservedMainWindow = nullptr;
};

/// A panel whose closing, by any means, quits the application.
class MCAutoQuitPanel : public MCBasePanel {
public:
    using MCBasePanel::MCBasePanel;

    void close() override;
};

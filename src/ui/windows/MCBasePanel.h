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

/// The family's floating tool panel. Once loaded it floats above other
/// windows only while the application is active, the main window shows no
/// sheet, no modal window runs and it shares the main window's screen; it is
/// listed in the Window menu under its title; on systems before 10.10 it
/// draws a title bar of its own; and it closes its drawers while it is
/// ordered out or the application is hidden, reopening them afterwards when
/// one was open. Its observations end when the panel is destroyed. Owns its
/// title label. Main thread only.
class MCBasePanel : public platform::Panel,
                    public platform::KeyValueObserver,
                    public platform::DrawerDelegate {
public:
    using platform::Panel::Panel;
    /// Ends the panel's observations and leaves its drawers without a
    /// delegate.
    ~MCBasePanel() override;

    /// The label of the panel's own title bar; null on 10.10 and later.
    platform::TextField* titleLabel() const { return mTitleLabel.get(); }

    /// Sets the panel up, once (later calls do nothing): its title bar, the
    /// floating level, and the observations of the application's activity,
    /// the main window's sheet, the modal window, its own frame and the
    /// application's hiding.
    void awakeFromNib() override;
    /// On systems before 10.10: a new title label and title-bar background
    /// in the frame view, below everything else.
    void customizeTitleBar();
    /// On systems before 10.10: white while key or main, light grey otherwise.
    void updateTitleLabelTextColor();
    /// The application delegate's window (directly or through its window
    /// controller) when it names one, else the application's main window.
    platform::Window* appMainWindow() const;
    /// Floating while the application is active, the main window shows no
    /// sheet, no modal window runs and the panel is on the main window's
    /// screen; the normal level otherwise.
    void updateWindowLevel();
    /// Lists the panel in the Window menu under its title.
    void addToWindowMenu();

    /// For the panel's own observations: a new title renames the title label
    /// and the Window menu item; every other change updates the window level.
    /// Changes observed with another context are ignored.
    void observeValueForKeyPath(const std::string& keyPath, platform::Object* object,
                                void* context) override;

    /// Becoming key or main also recolours the title label and lists the
    /// panel in the Window menu; resigning recolours the label.
    ///@{
    void becomeKeyWindow() override;
    void resignKeyWindow() override;
    void becomeMainWindow() override;
    void resignMainWindow() override;
    ///@}
    /// False: the panel is listed in the Window menu.
    bool isExcludedFromWindowsMenu() const override { return false; }
    /// Then reopens the drawers when one was open.
    void orderFront() override;
    /// Then remembers whether a drawer was open and closes them all.
    void orderOut() override;

    /// The application will hide: remembers whether a drawer is open.
    void applicationWillHideNotification(const platform::Notification& notification);
    /// The application has hidden: closes the drawers.
    void applicationDidHideNotification(const platform::Notification& notification);
    /// The application shows again: reopens the drawers when one was open.
    void applicationDidUnhideNotification(const platform::Notification& notification);

    /// Whether a drawer was open when the status was last saved (false before).
    bool wasDrawerOpen() const;
    /// Sets what wasDrawerOpen() answers.
    void setWasDrawerOpen(bool open);
    /// Becomes every drawer's delegate and remembers whether one is open.
    void saveDrawerStatus();
    /// Closes every drawer.
    void closeDrawers();
    /// Opens every drawer when one was open.
    void restoreDrawerStatus();
    /// The drawer's window shows (alpha 1) or vanishes (alpha 0).
    ///@{
    void drawerWillOpen(const platform::Notification& notification) override;
    void drawerWillClose(const platform::Notification& notification) override;
    ///@}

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

    /// Closes the panel, then asks the application to terminate (its delegate
    /// may still cancel).
    void close() override;
};

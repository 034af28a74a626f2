// The viewer's window: one picture at a time in a picture view, read on a
// worker thread through the codec table; a bottom bar with the HDR exposure
// slider, a status bar with the pixel under the pointer and the zoom, an
// info panel, a message in place of a picture that cannot be shown, and the
// menu bar. Next and previous walk the readable pictures of the shown one's
// folder; the shown file is read again when it changes on disk. Every action
// has a key and a menu item. Closing the window quits. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Picture.h"
#include "PictureLoader.h"
#include "platform/services/FileWatcher.h"
#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "ui/windows/MCBaseWindow.h"

class XCBaseApplication4;

namespace viewer {

// The viewer's texts in the interface language, "%@" replaced by `name`.
std::string Text(const std::string& english, const std::string& name = {});

class ViewerWindow : public MCBaseWindow, public platform::ActionTarget {
public:
    // Exposure bounds and steps, in stops.
    static constexpr double kMinExposure = -10;
    static constexpr double kMaxExposure = 10;
    static constexpr double kExposureKeyStep = 0.5;
    // HDR pictures of more pixels get a new exposure on a worker, their
    // visible part first.
    static constexpr uint64_t kExposedAtOnce = 4u << 20;
    // How many files the recent-files menu keeps.
    static constexpr size_t kRecentFiles = 10;
    // The preference that keeps them, one path a line, newest first.
    static constexpr const char* kRecentFilesPreference = "ViewerRecentFiles";

    // `application` keeps the preferences (may be null: nothing kept);
    // `appTarget` takes the application's actions (About, Quit).
    ViewerWindow(XCBaseApplication4* application, platform::Object* appTarget);
    ~ViewerWindow() override;

    // Shows `path` (read on the worker); the message says why when it cannot.
    void open(const std::string& path);
    // Files handed over (command line, second start, drop): the first is shown.
    void openFiles(const std::vector<std::string>& paths);
    void showNext() { step(1); }
    void showPrevious() { step(-1); }
    void reload();
    // Handles events until the asked picture is shown or refused, at most
    // `seconds`; false when it took longer.
    bool waitUntilShown(int seconds);
    void chooseAndOpen();
    void setExposure(double stops);
    double exposure() const { return mExposure; }
    void toggleInfoPanel();
    void toggleFullScreen();

    void performAction(std::string_view action, platform::Object* sender) override;
    // The viewer's own keys, then the window's and the menus'.
    void keyDown(const platform::Event& event) override;
    // A single-window application: closing the window is quitting.
    bool windowShouldClose() override;

    // What the window shows, for the tests and the delegate.
    const std::string& currentPath() const { return mPath; }
    const std::optional<Picture>& picture() const { return mPicture; }
    bool isLoading() const { return mLoader.isBusy(); }
    // Whether a large HDR picture's new exposure is still being made (its
    // visible part is shown meanwhile).
    bool isExposing() const { return mExposing.joinable(); }
    const std::vector<std::string>& folderPictures() const { return mFolder; }
    platform::PictureView* pictureView() const { return mView.get(); }
    platform::TextField* statusLabel() const { return mStatus.get(); }
    platform::TextField* zoomLabel() const { return mZoomLabel.get(); }
    platform::TextField* messageLabel() const { return mMessage.get(); }
    platform::Slider* exposureSlider() const { return mSlider.get(); }
    platform::TextField* exposureLabel() const { return mExposureLabel.get(); }
    platform::View* infoPanel() const { return mInfo.get(); }
    // The info panel's lines, as shown.
    std::vector<std::string> infoLines() const;
    const std::shared_ptr<platform::Menu>& mainMenu() const { return mMainMenu; }
    platform::Menu* recentMenu() const { return mRecentMenu.get(); }
    std::vector<std::string> recentFiles() const { return mRecent; }
    // Every control of the window (what must carry an accessible name).
    std::vector<platform::View*> controls() const;

private:
    void delivered(const std::string& path, std::optional<Picture> picture,
                   const std::string& message);
    void step(int by);
    void showMessage(const std::string& text);
    void pointerAt(std::optional<platform::PictureView::PixelPoint> pixel);
    void showZoom();
    void expose();
    void startExposing();
    void exposed(std::shared_ptr<const QRX::qrx_image_hdr> hdr, double stops,
                 std::shared_ptr<platform::PixelImage> pixels);
    void showInfo();
    void showExposure();
    void layOut();
    void remember(const std::string& path);
    void fillRecentMenu();
    void buildMenus(platform::Object* appTarget);

    XCBaseApplication4* mApplication;
    std::shared_ptr<platform::PictureView> mView;
    std::shared_ptr<platform::TextField> mMessage;
    std::shared_ptr<platform::View> mBottomBar;
    std::shared_ptr<platform::TextField> mExposureTitle;
    std::shared_ptr<platform::Slider> mSlider;
    std::shared_ptr<platform::TextField> mExposureLabel;
    std::shared_ptr<platform::TextField> mStatus;
    std::shared_ptr<platform::TextField> mZoomLabel;
    std::shared_ptr<platform::View> mInfo;
    std::vector<std::shared_ptr<platform::TextField>> mInfoLines;
    std::shared_ptr<platform::Menu> mMainMenu;
    std::shared_ptr<platform::Menu> mRecentMenu;

    PictureLoader mLoader;
    platform::FileWatcher mWatcher;
    std::string mPath;  // the file shown or asked for
    std::optional<Picture> mPicture;
    std::vector<std::string> mFolder;  // readable pictures beside mPath, sorted
    std::vector<std::string> mRecent;
    double mExposure = 0;
    // The exposure being made on a worker, and whether another was asked
    // meanwhile; shared with the worker's hand-over, which does nothing once
    // the window went.
    std::thread mExposing;
    bool mExposeAgain = false;
    std::shared_ptr<ViewerWindow*> mSelf;
    std::optional<platform::PictureView::PixelPoint> mPointer;
};

}  // namespace viewer

// The utility's main window: what the application base knows — name and
// version, the log file, the media folder with the number of media in its
// library (a folder can be chosen and imported from there) and the recent
// diagnostic collections — in the family's dark look, with a help button and
// an About button. Resizable down to a size that shows every field; closing it asks
// the application to quit. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UtilityMediaLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "ui/windows/MCBaseWindow.h"

class MCApplication4;

// The utility's own texts in the interface language, with `name` in place
// of "%@" ("About %@").
std::string UtilityText(const std::string& english, const std::string& name = {});
// The long version the windows show: short version and build, "6.5 (6.5.0.1)".
std::string UtilityLongVersion();

// What the window shows.
struct UtilityFacts {
    std::string name;
    std::string version;
    std::string logPath;
    std::string mediaFolder;
    std::vector<std::string> collections;  // newest first

    static UtilityFacts gather(MCApplication4& application);
};

class MCUtilityMainWindow : public MCBaseWindow {
public:
    // Buttons and menu items send their actions to `target` (the delegate).
    MCUtilityMainWindow(const UtilityFacts& facts, platform::Object* target);

    platform::Button* helpButton() const { return mHelpButton.get(); }
    platform::Button* aboutButton() const { return mAboutButton.get(); }
    // The application menu: About and Quit.
    platform::Menu* applicationMenu() const { return mApplicationMenu.get(); }
    // The menu bar: the application menu, Window (Minimize) and Help.
    const std::shared_ptr<platform::Menu>& mainMenu() const { return mMainMenu; }
    // The label showing the log file's path.
    platform::TextField* logPathLabel() const { return mLogPathLabel.get(); }
    // A single-window application: closing the window is quitting.
    bool windowShouldClose() override;
    // The texts of the labels, top to bottom (what the tests read).
    std::vector<std::string> labelTexts() const;

    // The media part: the library it shows (set by the delegate), its
    // buttons ("chooseMediaFolder:", "importMedia:"), labels and progress bar.
    void setMediaLibrary(std::unique_ptr<UtilityMediaLibrary> library);
    UtilityMediaLibrary* mediaLibrary() const { return mMediaLibrary.get(); }
    platform::Button* chooseFolderButton() const { return mChooseButton.get(); }
    platform::Button* importButton() const { return mImportButton.get(); }
    platform::TextField* mediaFolderLabel() const { return mMediaFolderLabel.get(); }
    platform::TextField* mediaCountLabel() const { return mMediaCountLabel.get(); }
    platform::TextField* importStatusLabel() const { return mImportStatusLabel.get(); }
    platform::ProgressIndicator* importProgress() const { return mImportProgress.get(); }
    // The buttons' work: the folder dialog, then the library's count; the
    // import on a worker thread, its progress and counts shown as they come.
    void chooseMediaFolder();
    void importMedia();

private:
    void showMediaLibrary();

    std::shared_ptr<platform::Button> mHelpButton;
    std::shared_ptr<platform::Button> mAboutButton;
    std::shared_ptr<platform::Menu> mApplicationMenu;
    std::shared_ptr<platform::Menu> mMainMenu;
    std::shared_ptr<platform::TextField> mLogPathLabel;
    std::shared_ptr<platform::Button> mChooseButton;
    std::shared_ptr<platform::Button> mImportButton;
    std::shared_ptr<platform::TextField> mMediaFolderLabel;
    std::shared_ptr<platform::TextField> mMediaCountLabel;
    std::shared_ptr<platform::TextField> mImportStatusLabel;
    std::shared_ptr<platform::ProgressIndicator> mImportProgress;
    std::unique_ptr<UtilityMediaLibrary> mMediaLibrary;
};

// The utility's main window: what the application base knows — name and
// version, the log file, the media folder and the recent diagnostic
// collections — in the family's dark look, with a help button and an About
// button. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "ui/windows/MCBaseWindow.h"

class MCApplication4;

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
    // The texts of the labels, top to bottom (what the tests read).
    std::vector<std::string> labelTexts() const;

private:
    std::shared_ptr<platform::Button> mHelpButton;
    std::shared_ptr<platform::Button> mAboutButton;
    std::shared_ptr<platform::Menu> mApplicationMenu;
};

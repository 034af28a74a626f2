// The smallest application of the family: a themed window with a label, a
// button and a scroll view listing the diagnostic collections, the base's
// log and one preference. Without a display (or with --headless) it renders
// its window to a picture beside its log and quits.
//! [includes]
#include <memory>
#include <string>
#include <string_view>

#include "base/MCApplication4.h"
#include "foundation/XCReporter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Object.h"
#include "platform/ui/TextField.h"
#include "ui/MCApplicationMain.h"
#include "ui/MCKorvelAppDelegate.h"
#include "ui/windows/MCBaseWindow.h"
#include "ui/windows/MCScrollViews.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;
//! [includes]

//! [delegate]
class HelloDelegate : public MCKorvelAppDelegate,
                      public platform::Object,
                      public platform::ActionTarget {
public:
    // The application object and its start-up (log, diagnostic collection,
    // preferences); null when the start-up failed.
    static std::unique_ptr<HelloDelegate> create() {
        std::unique_ptr<HelloDelegate> delegate(new HelloDelegate);
        delegate->mApplication = std::make_unique<MCApplication4>();
        delegate->mApplication->SetUserAlertHandler(delegate.get());
        delegate->mApplication->InstallCrashReports();
        if (!delegate->mApplication->AppInitialisation()) return nullptr;
        return delegate;
    }
    // The main window, made when the application finishes launching.
    platform::Window* window() const { return mWindow.get(); }

    void applicationWillFinishLaunching() override {
        int launches = 0;
        mApplication->GetPreferenceData("Launches", launches, 0);
        mApplication->SetPreferenceData("Launches", ++launches);
        Korvel::XCReporter::Message(Korvel::XIReporter::kMessage, "Launch number %d", launches);
        makeWindow(launches);
    }
    void applicationWillTerminate() override {
        mApplication->AppTermination();  // the end banner
        mApplication.reset();
    }
    void performAction(std::string_view action, platform::Object*) override {
        if (action == "sayHello:") mLabel->setStringValue("Hello from the family!");
    }

private:
    HelloDelegate() = default;
    void makeWindow(int launches);

    std::unique_ptr<MCApplication4> mApplication;
    std::unique_ptr<MCBaseWindow> mWindow;
    std::shared_ptr<platform::TextField> mLabel;
};
//! [delegate]

//! [window]
void HelloDelegate::makeWindow(int launches) {
    mWindow = std::make_unique<MCBaseWindow>(Rect(200, 200, 420, 260));
    mWindow->setTitle("First Application");
    auto content = std::make_shared<MCMainWindowContentView>();  // the family's dark look
    mWindow->setContentView(content);

    mLabel = std::make_shared<platform::TextField>(Rect(16, 218, 388, 24));
    mLabel->setBezeled(false);
    mLabel->setDrawsBackground(false);
    mLabel->setEditable(false);
    mLabel->setTextColor(platform::Color::white());
    mLabel->setStringValue("Started " + std::to_string(launches) + " time(s)");
    content->addSubview(mLabel);

    auto button = std::make_shared<platform::Button>(Rect(16, 12, 120, 28));
    button->setTitle("Say hello");
    button->setTarget(this);
    button->setAction("sayHello:");
    content->addSubview(button);

    // The diagnostic collections the start-up made, one a line, scrolled.
    std::string collections;
    int lines = 0;
    for (const std::string& folder : mApplication->DiagnosticCollections()) {
        collections += folder + "\n";
        ++lines;
    }
    auto list = std::make_shared<platform::TextField>(Rect(0, 0, 720, 20.0 * lines + 8));
    list->setBezeled(false);
    list->setDrawsBackground(false);
    list->setEditable(false);
    list->setTextColor(platform::Color::white());
    list->setStringValue(collections);
    auto scroll = std::make_shared<MCOverlayStyleScrollView>(Rect(16, 52, 388, 156));
    scroll->awakeFromNib();
    scroll->setDocumentView(list);
    content->addSubview(scroll);
}
//! [window]

//! [main]
int main(int argc, char** argv) {
    MCApplicationOptions options;
    options.name = "first-application";
    options.usage = "Usage: first-application [--help] [--version] [--headless]\n";
    return MCApplicationMain<HelloDelegate>(argc, argv, options);
}
//! [main]

// A small application of the family run through the entry point, for the
// entry point's tests. Its bundle is the folder named by ENTRY_CHILD_BUNDLE.
// Each launch and each list of arguments it is handed is written to standard
// output ("launched <n>", "open <argument>"); an argument whose name ends in
// "close-window" closes its only window.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/MCApplication4.h"
#include "platform/Bundle.h"
#include "platform/ui/Window.h"
#include "ui/MCApplicationMain.h"
#include "ui/MCKorvelAppDelegate.h"

namespace {

class EntryChildDelegate : public MCKorvelAppDelegate {
public:
    static std::unique_ptr<EntryChildDelegate> create() {
        std::unique_ptr<EntryChildDelegate> delegate(new EntryChildDelegate);
        delegate->mApplication = std::make_unique<MCApplication4>();
        delegate->mApplication->SetUserAlertHandler(delegate.get());
        if (!delegate->mApplication->AppInitialisation()) return nullptr;
        return delegate;
    }

    void applicationWillFinishLaunching() override {
        printf("launched %d\n", ++mLaunches);
        fflush(stdout);
        mWindow = std::make_unique<platform::Window>(platform::Rect(100, 100, 320, 200));
        mWindow->setTitle("Entry child");
    }
    void applicationWillTerminate() override {
        if (!mApplication) return;
        mApplication->AppTermination();
        mApplication.reset();
    }

    platform::Window* window() const { return mWindow.get(); }
    void openArguments(const std::vector<std::string>& arguments) {
        for (const std::string& argument : arguments)
            printf("open %s\n", argument.c_str());
        fflush(stdout);
        const std::string closer = "close-window";
        const std::string& last = arguments.back();
        if (last.size() >= closer.size() &&
            last.compare(last.size() - closer.size(), closer.size(), closer) == 0)
            mWindow->close();
    }

private:
    EntryChildDelegate() = default;
    std::unique_ptr<MCApplication4> mApplication;
    std::unique_ptr<platform::Window> mWindow;
    int mLaunches = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (const char* bundle = getenv("ENTRY_CHILD_BUNDLE"))
        platform::Bundle::setMain(std::make_unique<platform::Bundle>(bundle));
    MCApplicationOptions options;
    options.name = "entry-child";
    options.usage = "Usage: entry-child [--headless] [file...]\n";
    options.forwardArguments = getenv("ENTRY_CHILD_NO_ARGUMENTS") == nullptr;
    return MCApplicationMain<EntryChildDelegate>(argc, argv, options);
}

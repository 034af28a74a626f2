// The family's application delegate: user alerts by type, modal alerts from
// any thread, the help address, user notifications and the activity signals.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UiToolkit.h"
#include "platform/services/Alert.h"
#include "platform/services/MainThread.h"
#include "platform/services/Workspace.h"
#include "platform/ui/SystemVersion.h"
#include "ui/MCKorvelAppDelegate.h"
#include "ui/MCStatusCenter.h"

namespace {

// Answers every alert with a chosen button and remembers what it was shown.
struct AlertRecorder {
    // Each alert returns this button; the default is the first button.
    int answer = platform::Alert::kFirstButton;
    std::vector<std::string> buttons;
    std::string message, informative;
    platform::Alert::Style style = platform::Alert::Style::Informational;
    // Records which thread ran the alert, so a test can check that it ran on the main thread.
    std::thread::id thread;
    AlertRecorder() {
        // The answerer captures `this`, so the recorder must stay in place while alerts run; the
        // destructor removes it so later tests keep no dangling pointer.
        platform::Alert::setAnswerer([this](const platform::Alert& alert) {
            buttons = alert.buttons();
            message = alert.messageText;
            informative = alert.informativeText;
            style = alert.style;
            thread = std::this_thread::get_id();
            return answer;
        });
    }
    ~AlertRecorder() { platform::Alert::setAnswerer(nullptr); }
};

}  // namespace

// Types 0 and 11 both fall outside the table. Each shows a single OK in warning style and returns
// 0 even though the second button was pressed.
TEST(AppDelegateAlerts, TypesOutsideTheTableShowOneOkInWarningStyle) {
    ensureOffscreenToolkit();
    MCKorvelAppDelegate delegate;
    for (int type : {0, 11}) {
        AlertRecorder recorder;
        recorder.answer = platform::Alert::kSecondButton;
        EXPECT_EQ(delegate.showPlatformUserAlertWithType(static_cast<EAlertType>(type), "str_Title",
                                                         "a%20b"),
                  0);
        EXPECT_EQ(recorder.buttons, std::vector<std::string>{"str_Ok"}) << type;
        EXPECT_EQ(recorder.style, platform::Alert::Style::Warning);
        EXPECT_EQ(recorder.message, "str_Title");  // untranslated keys show as themselves
        EXPECT_EQ(recorder.informative, "a b");    // percent escapes decoded
    }
}

TEST(AppDelegateAlerts, ResultsByTypeAndButton) {
    ensureOffscreenToolkit();
    MCKorvelAppDelegate delegate;
    const int first = platform::Alert::kFirstButton, second = platform::Alert::kSecondButton,
              third = platform::Alert::kThirdButton;
    // Each row gives the type, the button pressed, the expected return, the number of buttons
    // shown and the style. In {2, 42, 0, 3}, for example, 42 is none of the three buttons, so the
    // result is 0.
    const struct {
        int type, button, result;
        size_t buttons;
        platform::Alert::Style style;
    } cases[] = {
        {1, first, 1, 2, platform::Alert::Style::Warning},
        {1, second, 2, 2, platform::Alert::Style::Warning},
        {2, third, 3, 3, platform::Alert::Style::Warning},
        {2, second, 2, 3, platform::Alert::Style::Warning},
        {2, 42, 0, 3, platform::Alert::Style::Warning},
        {3, first, 0, 1, platform::Alert::Style::Warning},
        {4, third, 3, 3, platform::Alert::Style::Warning},
        {4, second, 2, 3, platform::Alert::Style::Warning},
        {5, first, 0, 1, platform::Alert::Style::Critical},
        {9, second, 2, 2, platform::Alert::Style::Critical},
        {10, first, 0, 1, platform::Alert::Style::Critical},
    };
    for (const auto& c : cases) {
        // A fresh recorder per row, so nothing a previous row showed carries over.
        AlertRecorder recorder;
        recorder.answer = c.button;
        EXPECT_EQ(delegate.showPlatformUserAlertWithType(static_cast<EAlertType>(c.type), "t", ""),
                  c.result)
            << "type " << c.type;
        EXPECT_EQ(recorder.buttons.size(), c.buttons) << "type " << c.type;
        EXPECT_EQ(recorder.style, c.style) << "type " << c.type;
        EXPECT_EQ(recorder.informative, "");
    }
}

TEST(AppDelegateAlerts, SaveRenderAlertUsesItsOwnMessageAndOneButton) {
    ensureOffscreenToolkit();
    MCKorvelAppDelegate delegate;
    AlertRecorder recorder;
    recorder.answer = platform::Alert::kThirdButton;
    // This title swaps in its own message key and one OK button in critical style; pressing the
    // third button still returns 0.
    EXPECT_EQ(
        delegate.showPlatformUserAlertWithType(eAlertYesNoCancel, "str_SaveRender_Alert_Title", ""),
        0);
    EXPECT_EQ(recorder.informative, "str_SaveRender_Alert_Msg");
    EXPECT_EQ(recorder.buttons, std::vector<std::string>{"str_Ok"});
    EXPECT_EQ(recorder.style, platform::Alert::Style::Critical);
    // "100% kept" arrives unchanged, because "% k" is not a valid percent escape and is left as it
    // is.
    delegate.showPlatformUserAlertWithType(eAlertOk, "str_AlertCannotCreateObjectFromGeometry",
                                           "100% kept");
    EXPECT_EQ(recorder.informative, "100% kept");
}

TEST(AppDelegateAlerts, ModalAlertFromAWorkerRunsOnTheMainThread) {
    ensureOffscreenToolkit();
    MCKorvelAppDelegate delegate;
    AlertRecorder recorder;
    recorder.answer = platform::Alert::kSecondButton;  // "Other": the alternate is left out
    // The 99 sentinel shows up if the worker never writes a result.
    std::atomic<int> result{99};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = delegate.showModalAlertWithStyle(MCKorvelAppDelegate::kCriticalAlertStyle, "Title",
                                                  "50% done", "OK", "", "Other");
        done = true;
    });
    // The test expects the alert to run on this thread, so it pumps main-thread events until the
    // worker reports it is done.
    while (!done)
        platform::processMainThreadEvents();
    worker.join();
    EXPECT_EQ(recorder.thread, std::this_thread::get_id());
    EXPECT_EQ(result, MCKorvelAppDelegate::kAlertOtherReturn);
    // The empty alternate button is left out, so the second button is "Other" and maps to
    // kAlertOtherReturn.
    EXPECT_EQ(recorder.buttons, (std::vector<std::string>{"OK", "Other"}));
    EXPECT_EQ(recorder.informative, "50% done");
    EXPECT_EQ(recorder.style, platform::Alert::Style::Critical);

    recorder.answer = platform::Alert::kFirstButton;
    // With no other-button, the first and second buttons map to the default and alternate returns.
    EXPECT_EQ(delegate.showModalAlertWithStyle(0, "T", "m", "Yes", "No", ""),
              MCKorvelAppDelegate::kAlertDefaultReturn);
    recorder.answer = platform::Alert::kSecondButton;
    EXPECT_EQ(delegate.showModalAlertWithStyle(0, "T", "m", "Yes", "No", ""),
              MCKorvelAppDelegate::kAlertAlternateReturn);
}

TEST(AppDelegateHelp, OpensTheHelpPageForTheSendersTag) {
    std::vector<std::string> opened;
    // Captures the URL instead of opening it; the opener is reset right after the call.
    platform::setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    MCKorvelAppDelegate delegate;
    // A null sender is expected to give the address for tag 0.
    delegate.showHelpWindow(nullptr);
    platform::setURLOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], MCKorvelAppDelegate::helpAddress(0));
    const std::string address = MCKorvelAppDelegate::helpAddress(401);
    // "#cshid=401" is ten characters long, so the substring is exactly that suffix.
    EXPECT_EQ(address.substr(address.size() - 10), "#cshid=401");
}

TEST(AppDelegateNotifications, PostedOnlyWhenTheSystemAllows) {
    std::vector<std::string> posted;
    platform::setNotificationDelivery([&](const platform::UserNotification& n) {
        // Each record is "title|text", plus "|sound" when the default sound is asked for.
        posted.push_back(n.title + "|" + n.informativeText + (n.defaultSound ? "|sound" : ""));
        return true;
    });
    MCKorvelAppDelegate delegate;
    delegate.notifyUserWithTitle("Render", "finished");
    {
        // Within each block the system pretends to be an older version; the test expects that
        // neither 10.7.0 nor 9.9.0 posts anything.
        platform::ScopedSystemVersion old({10, 7, 0});
        delegate.notifyUserWithTitle("Old", "system");
    }
    {
        platform::ScopedSystemVersion old({9, 9, 0});
        delegate.notifyUserWithTitle("Older", "system");
    }
    platform::setNotificationDelivery(nullptr);
    EXPECT_EQ(posted, std::vector<std::string>{"Render|finished|sound"});
}

TEST(AppDelegateActivity, ReachesTheStatusCentre) {
    MCKorvelAppDelegate delegate;
    delegate.applicationWillBecomeActive();
    // The status centre is a shared object, so its activity flag outlives this test, which leaves
    // it inactive.
    EXPECT_TRUE(MCStatusCenter::shared()->isApplicationActive());
    delegate.applicationDidResignActive();
    EXPECT_FALSE(MCStatusCenter::shared()->isApplicationActive());
}

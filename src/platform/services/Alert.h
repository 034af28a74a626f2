// A modal alert: a message, an informative text, up to three buttons and a
// style. Runs on the main thread; with a toolkit it shows a dialog, and a test
// may answer alerts in its place. Not thread-safe: make and run it on the main
// thread (see runOnMainThreadSync).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Alert {
public:
    enum class Style { Warning = 0, Informational = 1, Critical = 2 };
    /// Answers of runModal: the first, second and third button added.
    static constexpr int kFirstButton = 1000;
    static constexpr int kSecondButton = 1001;
    static constexpr int kThirdButton = 1002;

    std::string messageText;
    std::string informativeText;
    Style style = Style::Warning;

    void addButton(const std::string& title) { mButtons.push_back(title); }
    const std::vector<std::string>& buttons() const { return mButtons; }

    /// Shows the alert and waits for a button. Without a toolkit and without
    /// a test answerer, the first button is taken.
    int runModal();

    /// Answers every alert in place of the user (tests); none restores dialogs.
    using Answerer = std::function<int(const Alert&)>;
    static void setAnswerer(Answerer answerer);

private:
    std::vector<std::string> mButtons;
};

}  // namespace platform

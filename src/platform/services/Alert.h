// A modal alert: a message, an informative text, up to three buttons and a
// style. Runs on the main thread; with a toolkit it shows a dialog, and a test
// may answer alerts in its place. Not thread-safe: make and run it on the main
// thread (see runOnMainThreadSync).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

/// A modal alert: a message, an informative text, up to three buttons and a
/// style. Shown as a dialog of the active window; a test may answer alerts in
/// its place. Make and run it on the main thread.
class Alert {
public:
    /// The icon the dialog shows.
    enum class Style { Warning = 0, Informational = 1, Critical = 2 };
    /// Answers of runModal: the first, second and third button added.
    ///@{
    static constexpr int kFirstButton = 1000;
    static constexpr int kSecondButton = 1001;
    static constexpr int kThirdButton = 1002;
    ///@}

    /// The main message.
    std::string messageText;
    /// The text below the message.
    std::string informativeText;
    /// The icon; Warning unless set.
    Style style = Style::Warning;

    /// Adds a button after those added so far; the first is the default
    /// button. Only the first three are shown.
    void addButton(const std::string& title) { mButtons.push_back(title); }
    /// The button titles, in the order added.
    const std::vector<std::string>& buttons() const { return mButtons; }

    /// Shows the alert and waits for a button; answers kFirstButton and the
    /// two after it. With no button added the dialog shows an OK button
    /// (kFirstButton). Without a toolkit and without a test answerer, the
    /// first button is taken.
    int runModal();

    /// Answers every alert in place of the user (tests), with what runModal
    /// then returns.
    using Answerer = std::function<int(const Alert&)>;
    /// Installs the answerer for every alert; none restores dialogs. Any
    /// thread may call it.
    static void setAnswerer(Answerer answerer);

private:
    std::vector<std::string> mButtons;
};

}  // namespace platform

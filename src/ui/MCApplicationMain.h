// The entry point of an application of the family: main() hands it the
// delegate type and a few choices, and it does the rest in this order:
// options (--help, --version, --headless), the toolkit, the bundle check,
// the single instance, the themes, the interface additions, the delegate
// (whose create() runs the application object's start-up), the delegate's
// launch, then either the main window rendered to a PNG beside the log
// (headless) or the window shown and the event loop run until the
// application terminates (quit, termination signal, last window closed).
// Main thread only; once per process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ApplicationDelegate.h"
#include "platform/ui/Window.h"

namespace platform {
class Bundle;
}

/// What an application chooses.
struct MCApplicationOptions {
    /// The program's name in its messages ("vexlor-utility").
    std::string name;
    /// The --help text: the bundle's localised string of `usageKey`, else `usage`.
    ///@{
    std::string usageKey = "Usage";
    std::string usage;
    ///@}
    /// Whether closing the last window quits the application.
    bool quitWhenLastWindowCloses = true;
    /// Whether the application takes arguments other than options (files to
    /// open). The delegate's openArguments(const std::vector<std::string>&)
    /// receives them once launched; a later start while this copy runs hands
    /// its arguments to this copy's delegate and ends.
    bool forwardArguments = false;
};

/// What the entry point needs of the delegate, filled in by MCApplicationMain.
struct MCApplicationHooks {
    /// Makes the delegate and runs the application object's start-up; null
    /// when the start-up failed. The delegate stays owned by the caller.
    std::function<platform::ApplicationDelegate*()> create;
    /// The main window once launched; null to use the first window made.
    std::function<platform::Window*()> mainWindow;
    /// The arguments to open; null when the delegate takes none.
    std::function<void(const std::vector<std::string>&)> openArguments;
};

/// The problems of a bundle an application of the family cannot do without:
/// no bundle, a missing Info key (identifier, name, versions), no
/// "ISOLanguage" string, no `Translations_<lang>.xml` among the tool tips.
/// Each is one line of text; none for a complete bundle.
std::vector<std::string> MCBundleProblems(const platform::Bundle& bundle);

/// Runs the application; the process's exit status. Used by MCApplicationMain.
int MCRunApplication(int argc, char** argv, const MCApplicationOptions& options,
                     const MCApplicationHooks& hooks);

/// Runs the application whose delegate is `Delegate`: a platform application
/// delegate with `static std::unique_ptr<Delegate> create()` (null when the
/// start-up failed) and, optionally, `window()` (its main window, made when it
/// finishes launching) and `openArguments(const std::vector<std::string>&)`.
/// The delegate lives until the application has terminated.
template <class Delegate>
int MCApplicationMain(int argc, char** argv, const MCApplicationOptions& options) {
    static_assert(std::is_base_of_v<platform::ApplicationDelegate, Delegate>,
                  "the delegate must be an application delegate");
    std::unique_ptr<Delegate> delegate;
    MCApplicationHooks hooks;
    hooks.create = [&delegate]() -> platform::ApplicationDelegate* {
        delegate = Delegate::create();
        return delegate.get();
    };
    if constexpr (requires(Delegate & d) { static_cast<platform::Window*>(d.window()); })
        hooks.mainWindow = [&delegate]() -> platform::Window* {
            return delegate ? static_cast<platform::Window*>(delegate->window()) : nullptr;
        };
    if constexpr (requires(Delegate & d, const std::vector<std::string>& a) { d.openArguments(a); })
        hooks.openArguments = [&delegate](const std::vector<std::string>& arguments) {
            if (delegate) delegate->openArguments(arguments);
        };
    return MCRunApplication(argc, argv, options, hooks);
}

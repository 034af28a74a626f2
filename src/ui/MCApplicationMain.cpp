#include "ui/MCApplicationMain.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/MCApplication4.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "platform/Bundle.h"
#include "platform/UserFolders.h"
#include "platform/services/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "ui/KorvelThemes.h"
#include "ui/additions/MCInterfaceAdditions.h"

namespace {

// The Info keys the start-up reads: the identifier names the log, the
// temporary folder, the crash reports and the single instance; the name and
// versions go into messages, the log and the crash reports.
constexpr const char* kRequiredInfoKeys[] = {"CFBundleIdentifier", "CFBundleName",
                                             "CFBundleVersion", "CFBundleShortVersionString"};

std::string executablePath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool hasDisplay() {
    const char* platformName = getenv("QT_QPA_PLATFORM");
    if (platformName && *platformName) return std::strcmp(platformName, "offscreen") != 0;
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// What makes two starts the same copy: the user (in the guard itself), the
// data folder the log and temporary folder live under, and the application.
std::string instanceKey() {
    const std::vector<std::string> folders = platform::userLibraryFolders();
    return (folders.size() == 1 ? folders[0] : std::string()) + "\n" +
           platform::Bundle::main().identifier();
}

void printUsage(const MCApplicationOptions& options, FILE* out) {
    // In the interface language when the bundle has it.
    const std::string text =
        platform::Bundle::main().localizedString(options.usageKey, options.usage);
    fputs(text.c_str(), out);
    if (!text.empty() && text.back() != '\n') fputc('\n', out);
}

// The window a headless start renders: the delegate's main window, else the
// application's main window, else the first window made.
platform::Window* windowToRender(const MCApplicationHooks& hooks) {
    if (hooks.mainWindow)
        if (platform::Window* window = hooks.mainWindow()) return window;
    platform::Application& application = platform::Application::shared();
    if (application.mainWindow()) return application.mainWindow();
    return application.windows().empty() ? nullptr : application.windows().front();
}

// Ends the delegate's part: asks to terminate when nothing did (the delegate
// may refuse only while the loop runs) and lets go of the delegate.
void endApplication(platform::Application& application) {
    if (!application.isTerminating()) application.terminate(nullptr);
    application.setDelegate(nullptr);
}

}  // namespace

std::vector<std::string> MCBundleProblems(const platform::Bundle& bundle) {
    std::vector<std::string> problems;
    if (!bundle.isLoaded()) {
        std::string places;
        for (const std::string& root : platform::Bundle::candidateRoots(executablePath()))
            places += (places.empty() ? "" : ", ") + root + "/Info.plist";
        problems.push_back("no application bundle was found (looked for " +
                           (places.empty() ? std::string("Info.plist") : places) + ")");
        return problems;
    }
    for (const char* key : kRequiredInfoKeys)
        if (bundle.infoValue(key).empty())
            problems.push_back("the bundle's Info.plist has no " + std::string(key));
    std::string language = bundle.localizedString("ISOLanguage", "");
    if (language.size() < 2 || language == "ISOLanguage") {
        problems.push_back(
            "the bundle has no \"ISOLanguage\" string in its Localizable.strings; English "
            "is used");
        language = "en";
    }
    if (bundle.pathForResource("Translations_" + language, "xml", "ToolTips").empty())
        problems.push_back("the bundle has no Resources/ToolTips/Translations_" + language +
                           ".xml");
    return problems;
}

int MCRunApplication(int argc, char** argv, const MCApplicationOptions& options,
                     const MCApplicationHooks& hooks) {
    const char* name = options.name.c_str();
    bool headless = false;
    bool optionsEnded = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && argument[0] == '-' && argument[1] != '\0') {
            if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
                printUsage(options, stdout);
                return 0;
            }
            if (std::strcmp(argument, "--version") == 0) {
                printf("%s %s\n", name,
                       platform::Bundle::main().infoValue("CFBundleShortVersionString").c_str());
                return 0;
            }
            if (std::strcmp(argument, "--headless") == 0) {
                headless = true;
                continue;
            }
            if (std::strcmp(argument, "--") == 0 && options.forwardArguments) {
                optionsEnded = true;
                continue;
            }
            fprintf(stderr, "%s: unknown option '%s'\n", name, argument);
            printUsage(options, stderr);
            return 2;
        }
        if (!options.forwardArguments || !hooks.openArguments) {
            fprintf(stderr, "%s: unexpected argument '%s'\n", name, argument);
            printUsage(options, stderr);
            return 2;
        }
        // Files are handed over as absolute paths: the running copy has its own folder.
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(argument, error);
        arguments.push_back(error ? std::string(argument) : path.string());
    }
    if (!hasDisplay()) headless = true;
    if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int toolkitArgc = 1;
    platform::Application::initializeToolkit(toolkitArgc, argv);

    // Said at once, and in the log once it is open: without these the
    // application runs with empty names and untranslated texts.
    const std::vector<std::string> problems = MCBundleProblems(platform::Bundle::main());
    for (const std::string& problem : problems)
        fprintf(stderr, "%s: warning: %s\n", name, problem.c_str());

    // Before the start-up touches the log or the temporary folder.
    platform::SingleInstance instance(instanceKey());
    const platform::SingleInstance::Claim claim = instance.claim(arguments);
    if (claim == platform::SingleInstance::Claim::OtherRunning) {
        if (arguments.empty())
            fprintf(stderr, "%s: already running; its window was brought to the front\n", name);
        else
            fprintf(stderr, "%s: already running; the arguments were handed to it\n", name);
        return 0;
    }
    if (claim == platform::SingleInstance::Claim::NotAnswering) {
        fprintf(stderr,
                "%s: already running, but a running copy does not answer; "
                "end it (or wait for it) and start again\n",
                name);
        return 1;
    }

    // The family's control themes, found by their keys from the first window on.
    registerKorvelThemes();
    MCInstallInterfaceAdditions();

    platform::ApplicationDelegate* delegate = hooks.create();
    if (!delegate) {
        fprintf(stderr, "%s: the application could not start; see its log\n", name);
        return 1;
    }
    for (const std::string& problem : problems)
        Korvel::XCReporter::Warning("%s", problem.c_str());
    MCApplication4* base = MCApplication4::GetApplicationInstance();
    const std::string logPath = base ? base->GetReporterPath(false) : std::string();

    platform::Application& application = platform::Application::shared();
    application.setDelegate(delegate);
    application.setTerminatesAfterLastWindowClosed(options.quitWhenLastWindowCloses);
    application.finishLaunching();
    if (!arguments.empty()) hooks.openArguments(arguments);
    platform::Window* window = windowToRender(hooks);

    if (headless) {
        // The main window as it shows (offscreen), beside the log.
        const std::string picture = Korvel::CChemin(logPath).ChangeExtension(".png").str();
        bool written = false;
        if (window) {
            window->orderFront();
            written = platform::writePNG(platform::captureWindow(*window), picture);
        }
        endApplication(application);
        printf("Log: %s\n", logPath.c_str());
        if (written)
            printf("Main window: %s\n", picture.c_str());
        else if (!window)
            fprintf(stderr, "%s: no window to render\n", name);
        else
            fprintf(stderr, "%s: could not write %s\n", name, picture.c_str());
        return written ? 0 : 1;
    }

    instance.setActivationHandler([&hooks] {
        if (platform::Window* shown = windowToRender(hooks)) shown->activateOnScreen();
    });
    if (hooks.openArguments) instance.setArgumentsHandler(hooks.openArguments);
    if (!application.terminateOnSignals())
        fprintf(stderr, "%s: termination signals will not end the run cleanly\n", name);
    if (window) window->makeKeyAndOrderFront();
    application.activate();
    application.run();
    // Closing the last window ends the loop as quitting does.
    endApplication(application);
    printf("Log: %s\n", logPath.c_str());
    return 0;
}

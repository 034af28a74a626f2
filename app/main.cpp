// The utility application: starts the application object (log, diagnostic
// collection, machine report, translations), shows its main window until the
// user quits (the window's close, Ctrl+Q, or SIGTERM, SIGINT, SIGHUP), and
// ends with the end banner. One copy runs per user and data folder: a second
// start brings the first one's window to the front and ends. Without a
// display it renders the main window to a picture beside the log and quits at
// once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MCUtilityAppDelegate.h"
#include "foundation/CChemin.h"
#include "platform/Bundle.h"
#include "platform/UserFolders.h"
#include "platform/services/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "ui/KorvelThemes.h"
#include "ui/additions/MCInterfaceAdditions.h"

namespace {

void printUsage(FILE* out) {
    static const char* const kUsage =
        "Usage: vexlor-utility [--help] [--version] [--headless]\n"
        "Starts the utility application and shows its main window.\n"
        "Without a display (or with --headless) it starts, renders the main window\n"
        "to a PNG picture beside its log, quits, and prints both paths.\n"
        "One copy runs per user and data folder: a second start brings the running\n"
        "window to the front and exits 0 (1 when the running copy does not answer).\n"
        "Keys: Tab moves between the buttons, Space or Enter presses one, F10 opens\n"
        "the menu bar, Ctrl+Q quits, Ctrl+W or Escape closes the About window.\n";
    // In the interface language when the bundle has it.
    fputs(platform::Bundle::main().localizedString("Usage", kUsage).c_str(), out);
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

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            printf("vexlor-utility %s\n",
                   platform::Bundle::main().infoValue("CFBundleShortVersionString").c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
            continue;
        }
        fprintf(stderr, "vexlor-utility: unknown option '%s'\n", argv[i]);
        printUsage(stderr);
        return 2;
    }
    if (!hasDisplay()) headless = true;
    if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int toolkitArgc = 1;
    platform::Application::initializeToolkit(toolkitArgc, argv);

    // Before the start-up touches the log or the temporary folder.
    platform::SingleInstance instance(instanceKey());
    const platform::SingleInstance::Claim claim = instance.claim();
    if (claim == platform::SingleInstance::Claim::OtherRunning) {
        fprintf(stderr, "vexlor-utility: already running; its window was brought to the front\n");
        return 0;
    }
    if (claim == platform::SingleInstance::Claim::NotAnswering) {
        fprintf(stderr,
                "vexlor-utility: already running, but a running copy does not answer; "
                "end it (or wait for it) and start again\n");
        return 1;
    }

    // The family's look, and the keyed themes the controls find by key, from the first window on.
    registerKorvelThemes();
    MCInstallInterfaceAdditions();

    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    if (!delegate) {
        fprintf(stderr, "vexlor-utility: the application could not start; see its log\n");
        return 1;
    }
    platform::Application& application = platform::Application::shared();
    application.setDelegate(delegate.get());
    delegate->applicationWillFinishLaunching();
    const std::string logPath = delegate->application()->GetReporterPath(false);

    if (headless) {
        // The main window as it shows (offscreen), beside the log.
        const std::string picture = Korvel::CChemin(logPath).ChangeExtension(".png").str();
        delegate->window()->orderFront();
        const platform::PixelImage image = platform::captureWindow(*delegate->window());
        const bool written = platform::writePNG(image, picture);
        application.terminate(nullptr);
        application.setDelegate(nullptr);
        printf("Log: %s\n", logPath.c_str());
        if (written)
            printf("Main window: %s\n", picture.c_str());
        else
            fprintf(stderr, "vexlor-utility: could not write %s\n", picture.c_str());
        return written ? 0 : 1;
    }

    MCUtilityMainWindow* window = delegate->window();
    instance.setActivationHandler([window] { window->activateOnScreen(); });
    if (!application.terminateOnSignals())
        fprintf(stderr, "vexlor-utility: termination signals will not end the run cleanly\n");
    window->makeKeyAndOrderFront();
    application.activate();
    application.run();
    // Closing the last window ends the loop as quitting does.
    if (!application.isTerminating()) application.terminate(nullptr);
    application.setDelegate(nullptr);
    printf("Log: %s\n", logPath.c_str());
    return 0;
}

// vexlor-viewer [FILE…]: shows pictures and the first frame of movies, read
// by the family's codecs. One copy runs per user and data folder: a second
// start brings the first one's window to the front and ends. The window's
// close, Ctrl+Q, SIGTERM, SIGINT and SIGHUP end it with the log's end banner.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ViewerAppDelegate.h"
#include "platform/Bundle.h"
#include "platform/UserFolders.h"
#include "platform/controlset/BGThemeManager.h"
#include "platform/services/SingleInstance.h"
#include "platform/ui/Application.h"
#include "ui/KorvelThemes.h"
#include "ui/additions/MCInterfaceAdditions.h"

namespace {

void printUsage(FILE* out) {
    static const char* const kUsage =
        "Usage: vexlor-viewer [--help] [--version] [FILE...]\n"
        "Shows pictures (TGA, HDR, PSD, PNG, JPEG and every type the codecs read)\n"
        "and the first frame of movies. Keys: Ctrl+O opens, Page Down/Space and\n"
        "Page Up/Backspace walk the folder, + and - zoom, 0 fits, 1 shows 1:1,\n"
        "arrows pan, [ and ] change an HDR picture's exposure, I shows the\n"
        "picture's information, F11 full screen, Ctrl+Q quits.\n";
    fputs(platform::Bundle::main().localizedString("Usage", kUsage).c_str(), out);
}

std::string instanceKey() {
    const std::vector<std::string> folders = platform::userLibraryFolders();
    return (folders.size() == 1 ? folders[0] : std::string()) + "\n" +
           platform::Bundle::main().identifier();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            printUsage(stdout);
            return 0;
        } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            printf("vexlor-viewer %s\n",
                   platform::Bundle::main().infoValue("CFBundleShortVersionString").c_str());
            return 0;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            fprintf(stderr, "vexlor-viewer: unknown option '%s'\n", arg);
            printUsage(stderr);
            return 2;
        } else {
            files.emplace_back(arg);
        }
    }
    int toolkitArgc = 1;
    platform::Application::initializeToolkit(toolkitArgc, argv);

    platform::SingleInstance instance(instanceKey());
    const platform::SingleInstance::Claim claim = instance.claim();
    if (claim == platform::SingleInstance::Claim::OtherRunning) {
        fprintf(stderr, "vexlor-viewer: already running; its window was brought to the front\n");
        return 0;
    }
    if (claim == platform::SingleInstance::Claim::NotAnswering) {
        fprintf(stderr, "vexlor-viewer: already running, but the running copy does not answer\n");
        return 1;
    }

    platform::BGThemeManager::keyedManager().setTheme(std::make_shared<ColorThemeForBackground>(),
                                                      ColorThemeForBackground::kThemeKey);
    MCInstallInterfaceAdditions();

    std::unique_ptr<viewer::ViewerAppDelegate> delegate = viewer::ViewerAppDelegate::create();
    if (!delegate) {
        fprintf(stderr, "vexlor-viewer: the application could not start; see its log\n");
        return 1;
    }
    platform::Application& application = platform::Application::shared();
    application.setDelegate(delegate.get());
    // Once: the loop would otherwise tell the delegate again.
    application.finishLaunching();
    viewer::ViewerWindow* window = delegate->window();
    instance.setActivationHandler([window] { window->activateOnScreen(); });
    if (!application.terminateOnSignals())
        fprintf(stderr, "vexlor-viewer: termination signals will not end the run cleanly\n");
    window->openFiles(files);
    window->makeKeyAndOrderFront();
    application.activate();
    application.run();
    if (!application.isTerminating()) application.terminate(nullptr);
    application.setDelegate(nullptr);
    return 0;
}

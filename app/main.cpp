// The utility application: starts the application object, which writes its
// log with the start banner, and ends it again with the end banner.
#include <cstdio>
#include <cstring>
#include <string>

#include "MCUtilityAppDelegate.h"
#include "platform/Bundle.h"
#include "platform/controlset/BGThemeManager.h"
#include "ui/KorvelThemes.h"

namespace {

void printUsage(FILE* out) {
    fprintf(out,
            "Usage: vexlor-utility [--help] [--version]\n"
            "Starts the utility application. Its log is written to the per-user\n"
            "application support folder; the path is printed at quit.\n");
}

}  // namespace

int main(int argc, char** argv) {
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
        fprintf(stderr, "vexlor-utility: unknown option '%s'\n", argv[i]);
        printUsage(stderr);
        return 2;
    }

    // The control set finds the background theme by its key from the first window on.
    platform::BGThemeManager::keyedManager().setTheme(std::make_shared<ColorThemeForBackground>(),
                                                      ColorThemeForBackground::kThemeKey);

    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    if (!delegate) {
        fprintf(stderr, "vexlor-utility: the application could not start; see its log\n");
        return 1;
    }
    delegate->applicationWillFinishLaunching();
    const std::string logPath = delegate->application()->GetReporterPath(false);

    // Until the utility has a window, it quits as soon as it has started.
    if (delegate->applicationShouldTerminate() ==
        platform::ApplicationDelegate::TerminateReply::Now)
        delegate->applicationWillTerminate();
    printf("Log: %s\n", logPath.c_str());
    return 0;
}

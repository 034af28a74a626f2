// vexlor-viewer [FILE…]: shows pictures and the first frame of movies, read
// by the family's codecs. One copy runs per user and data folder: a second
// start hands its files to the first one's window and ends. The window's
// close, Ctrl+Q, SIGTERM, SIGINT and SIGHUP end it with the log's end banner.
// Without a display (or with --headless) it renders its window, with the
// first file shown, to a picture beside the log and quits.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ViewerAppDelegate.h"
#include "ui/MCApplicationMain.h"

namespace {

// A large picture lives in a few blocks of hundreds of megabytes: backed by
// huge pages they are mapped in 512 times fewer faults, which makes a large
// picture show about a third sooner. The C library reads that setting only
// when a program starts, so the viewer starts itself once more with it (same
// process, same arguments); if that fails it goes on without.
void preferHugePages(char** argv) {
    // Once only, even where the C library drops the setting (a setuid start).
    constexpr const char* kAsked = "VEXLOR_VIEWER_HUGE_PAGES_ASKED";
    if (getenv(kAsked)) {
        unsetenv(kAsked);
        return;
    }
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) return;
    const std::string value = std::string(tunables && *tunables ? tunables : "") +
                              (tunables && *tunables ? ":" : "") + "glibc.malloc.hugetlb=1";
    // The program's own file by its name, which names the process.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0 || setenv(kAsked, "1", 1) != 0) return;
    execv(self, argv);
    unsetenv(kAsked);
}

}  // namespace

int main(int argc, char** argv) {
    preferHugePages(argv);
    MCApplicationOptions options;
    options.name = "vexlor-viewer";
    options.usage =
        "Usage: vexlor-viewer [--help] [--version] [--headless] [FILE...]\n"
        "Shows pictures (TGA, HDR, PSD, PNG, JPEG and every type the codecs read)\n"
        "and the first frame of movies. A second start hands its files to the\n"
        "running viewer. Without a display (or with --headless) it renders its\n"
        "window, the first file shown, to a PNG beside its log and quits.\n"
        "Keys: Ctrl+O opens, Page Down/Space and Page Up/Backspace walk the folder,\n"
        "+ and - zoom, 0 fits, 1 shows 1:1, arrows pan, [ and ] change an HDR\n"
        "picture's exposure, I shows the picture's information, F11 full screen,\n"
        "Ctrl+Q quits.\n";
    options.forwardArguments = true;
    return MCApplicationMain<viewer::ViewerAppDelegate>(argc, argv, options);
}

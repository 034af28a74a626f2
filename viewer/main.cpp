// vexlor-viewer [FILE…]: shows pictures and the first frame of movies, read
// by the family's codecs. One copy runs per user and data folder: a second
// start hands its files to the first one's window and ends. The window's
// close, Ctrl+Q, SIGTERM, SIGINT and SIGHUP end it with the log's end banner.
// Without a display (or with --headless) it renders its window, with the
// first file shown, to a picture beside the log and quits.
#include "ViewerAppDelegate.h"
#include "ui/MCApplicationMain.h"

int main(int argc, char** argv) {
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

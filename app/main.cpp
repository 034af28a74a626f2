// The utility application: starts the application object (log, diagnostic
// collection, machine report, translations), shows its main window until the
// user quits (the window's close, Ctrl+Q, or SIGTERM, SIGINT, SIGHUP), and
// ends with the end banner. One copy runs per user and data folder: a second
// start brings the first one's window to the front and ends. Without a
// display it renders the main window to a picture beside the log and quits at
// once.
#include "MCUtilityAppDelegate.h"
#include "ui/MCApplicationMain.h"

int main(int argc, char** argv) {
    MCApplicationOptions options;
    options.name = "vexlor-utility";
    options.usage =
        "Usage: vexlor-utility [--help] [--version] [--headless]\n"
        "Starts the utility application and shows its main window.\n"
        "Without a display (or with --headless) it starts, renders the main window\n"
        "to a PNG picture beside its log, quits, and prints both paths.\n"
        "One copy runs per user and data folder: a second start brings the running\n"
        "window to the front and exits 0 (1 when the running copy does not answer).\n"
        "Keys: Tab moves between the buttons, Space or Enter presses one, F10 opens\n"
        "the menu bar, Ctrl+Q quits, Ctrl+W or Escape closes the About window.\n";
    return MCApplicationMain<MCUtilityAppDelegate>(argc, argv, options);
}

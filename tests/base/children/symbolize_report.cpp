// A small program of the project that prints the readable form of a crash
// report file, its debug files looked for under the given folder.
//   symbolize_report <report> [<debug folder, default /usr/lib/debug>]
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/CrashSymbols.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: symbolize_report REPORT [DEBUG_FOLDER]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "symbolize_report: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::cout << platform::symbolizeCrashReport(text.str(), argc == 3 ? argv[2] : "/usr/lib/debug");
    return 0;
}

// Built only into sanitizer builds: fontconfig keeps a few caches until exit
// once text has been drawn, which LeakSanitizer would report as leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

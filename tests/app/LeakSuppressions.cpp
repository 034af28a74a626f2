// LeakSanitizer reads these suppressions from the test program itself: the
// toolkit's font configuration library keeps its configuration until the
// process ends and the toolkit never releases it, and on an X server the
// toolkit's desktop-bus connection keeps a buffer the same way. Unused
// without sanitizers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

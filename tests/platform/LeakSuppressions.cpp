// LeakSanitizer reads these suppressions from the test program itself: the
// toolkit's font configuration library keeps its configuration until the
// process ends and the toolkit never releases it. Unused without sanitizers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

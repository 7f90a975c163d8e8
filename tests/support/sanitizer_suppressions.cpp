// What the leak checker of the sanitizer build is not to report: memory of
// system libraries that the tests load without owning them. SDL's X11
// video opens a D-Bus connection (for input methods) that only SDL_Quit
// would close, and the window test opens that video.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

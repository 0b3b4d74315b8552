// The Windows entry callback. Nothing is built at load time; the library
// holds nothing yet that would need releasing on detach.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The Windows entry callback. Nothing is built at load time; at process
// detach the tables are freed, as VornCrypt_Quit would.
#include <windows.h>

#include "pk/pk.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) vorncrypt::PublicKeyQuit();
    return TRUE;
}

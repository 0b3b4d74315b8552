// The Windows entry callback. Nothing is built at load time; at process
// detach the field tables are freed, as VornCrypt_Quit would.
#include <windows.h>

#include "field/tables.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) vorncrypt::FreeFieldTables();
    return TRUE;
}

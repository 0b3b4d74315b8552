// The shared-object counterpart of DllMain's process detach: whatever
// tables a host built and never freed are released when the library is
// unloaded, by dlclose or at exit.
#include "pk/pk.h"

namespace {

__attribute__((destructor)) void FreeTablesAtUnload() { vorncrypt::PublicKeyQuit(); }

}  // namespace

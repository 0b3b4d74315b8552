/*
 * Gives the fixture's shared library handle its one definition, null until a suite loads the
 * library.
 */
#include "loaded_library.h"

void* LoadedLibrary::handle_ = nullptr;

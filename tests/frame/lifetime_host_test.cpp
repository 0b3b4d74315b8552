// The lifetime calls as a host makes them: repeated and out-of-order calls
// are harmless.
#include "loaded_library.h"

namespace {

using LifetimeHost = LoadedLibrary;

TEST_F(LifetimeHost, InitAndQuitInAnyOrder) {
    auto init = VORNCRYPT_GET(VornCrypt_Init);
    auto quit = VORNCRYPT_GET(VornCrypt_Quit);
    quit();  // no tables yet: does nothing
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(init(), 0);
    quit();
    quit();
    EXPECT_EQ(init(), 0);
    quit();
}

}  // namespace

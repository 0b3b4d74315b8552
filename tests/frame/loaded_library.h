// A GoogleTest fixture that loads the built library by file name once per
// suite and looks exported names up as typed function pointers.
#ifndef VORNCRYPT_TESTS_LOADED_LIBRARY_H
#define VORNCRYPT_TESTS_LOADED_LIBRARY_H

#include <gtest/gtest.h>

#include "library_loader.h"
#include "vorncrypt.h"

class LoadedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { handle_ = HostOpen(VORNCRYPT_LIBRARY_PATH); }
    static void TearDownTestSuite() {
        if (handle_ != nullptr) HostClose(handle_);
        handle_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(handle_, nullptr) << "cannot load " VORNCRYPT_LIBRARY_PATH; }

    // Usage: auto f = Get<decltype(&DoCRC8)>("DoCRC8");
    template <typename Function>
    static Function Get(const char* name) {
        return reinterpret_cast<Function>(HostSymbol(handle_, name));
    }

    static void* handle_;
};

#define VORNCRYPT_GET(name) Get<decltype(&::name)>(#name)

#endif

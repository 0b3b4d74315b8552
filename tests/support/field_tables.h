// Suites that do field arithmetic build the tables once and free them at
// the end, as a host's Init and Quit would.
#ifndef VORNCRYPT_TESTS_FIELD_TABLES_H
#define VORNCRYPT_TESTS_FIELD_TABLES_H

#include <gtest/gtest.h>

#include "field/tables.h"

class WithFieldTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(vorncrypt::BuildFieldTables(), 0); }
    static void TearDownTestSuite() { vorncrypt::FreeFieldTables(); }
};

#endif

// Suites that do reference field arithmetic build its tables first.
#ifndef VORNCRYPT_TESTS_FIELD_TABLES_H
#define VORNCRYPT_TESTS_FIELD_TABLES_H

#include <gtest/gtest.h>

#include "reference/field.h"

class WithFieldTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorncrypt::reference::BuildFieldTables(); }
};

#endif

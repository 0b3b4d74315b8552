/* Counting checks in the C host programs: each failed check says what
 * failed, and the counts decide the program's exit status. */
#ifndef VORNCRYPT_TESTS_FRAME_CHECKS_H
#define VORNCRYPT_TESTS_FRAME_CHECKS_H

#include <stdio.h>

static int passed;
static int failed;

static void Check(int condition, const char* what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

#endif

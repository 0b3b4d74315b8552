/* Marks of definedness for the constant-time host, from whichever checker
 * watches the program: MemorySanitizer when the program is built with it,
 * else valgrind's memcheck, under which the program must then run. Both
 * report a branch or a memory address that depends on memory marked
 * undefined. */
#ifndef VORNCRYPT_TESTS_CT_DEFINEDNESS_H
#define VORNCRYPT_TESTS_CT_DEFINEDNESS_H

#include <stddef.h>

#if defined(__has_feature)
#if __has_feature(memory_sanitizer)
#define VORNCRYPT_UNDER_MSAN 1
#endif
#endif

#ifdef VORNCRYPT_UNDER_MSAN
#include <sanitizer/msan_interface.h>

static const char kChecker[] = "MemorySanitizer";

static void MarkUndefined(void* memory, size_t size) { __msan_poison(memory, size); }
static void MarkDefined(void* memory, size_t size) { __msan_unpoison(memory, size); }
/* The sanitizer is built in, and always watches. */
static int CheckerWatches(void) { return 1; }
#else
#include <valgrind/memcheck.h>

static const char kChecker[] = "valgrind's memcheck";

static void MarkUndefined(void* memory, size_t size) { VALGRIND_MAKE_MEM_UNDEFINED(memory, size); }
static void MarkDefined(void* memory, size_t size) { VALGRIND_MAKE_MEM_DEFINED(memory, size); }
/* Only memcheck keeps the definedness that the marks set. */
static int CheckerWatches(void) {
    unsigned char probe = 0, bits = 0;
    VALGRIND_MAKE_MEM_UNDEFINED(&probe, 1);
    return VALGRIND_GET_VBITS(&probe, &bits, 1) == 1 && bits == 0xFF;
}
#endif

#endif

/* The engine VornCrypt_Init chose and keeps in its tables, for the C test
 * program, which cannot include the curve layer. */
#ifndef VORNCRYPT_TESTS_CT_CHOSEN_ENGINE_H
#define VORNCRYPT_TESTS_CT_CHOSEN_ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* "clmul", "pmull", "portable", "none" before VornCrypt_Init, or "other". */
const char* ChosenEngineName(void);

#ifdef __cplusplus
}
#endif

#endif

/* Which carry-less multiply this build may compile, decided here alone.
 * CMake asks the compiler which processor it targets and hands the answer
 * down as VORNCRYPT_X86 (32- or 64-bit x86), VORNCRYPT_X86_64 (64-bit x86
 * outside Windows) and VORNCRYPT_AARCH64 (Linux on little-endian 64-bit
 * ARM, where the kernel reports the processor's features to each process).
 * Whether the processor running the program has the instructions is
 * cpu/features.h's question. C and C++ include this. */
#ifndef VORNCRYPT_CPU_PLATFORM_H
#define VORNCRYPT_CPU_PLATFORM_H

#ifdef VORNCRYPT_X86
/* PCLMULQDQ on SSE2 registers. */
#define VORNCRYPT_HAVE_CLMUL 1
#endif

#ifdef VORNCRYPT_X86_64
/* VPCLMULQDQ on AVX-512's registers: 64-bit x86 outside Windows, whose
 * MinGW compiler cannot align the stack for them. */
#define VORNCRYPT_HAVE_AVX512_CLMUL 1
#endif

#ifdef VORNCRYPT_AARCH64
/* The crypto extension's PMULL. */
#define VORNCRYPT_HAVE_PMULL 1
#endif

#endif

// What the processor running the program can do. PCLMULQDQ and PMULL are
// read from the record whoever owns the answer keeps for each process (the
// compiler's runtime on x86, the kernel on ARM), so that no call pays for
// asking the processor itself. AVX-512 is asked of the processor on each
// call, which comes when VornCrypt_Init chooses the curve's engine.
//
// This is a layer of its own, below both the checksum and the curve, which
// both choose a carry-less engine: the checksum stays apart from the
// public-key layers, and the two cannot disagree about the processor.
#ifndef VORNCRYPT_CPU_FEATURES_H
#define VORNCRYPT_CPU_FEATURES_H

#include "cpu/platform.h"

namespace vorncrypt {

#ifdef VORNCRYPT_HAVE_CLMUL
// PCLMULQDQ and SSE2. Before the runtime has read the processor (in a
// constructor that runs before main) it says no.
bool CpuHasClmul();
#endif

#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
// VPCLMULQDQ with AVX-512F, VL, BW and VBMI2, read from CPUID on each call, and
// the operating system saving the registers they use.
bool CpuHasAvx512Clmul();
#endif

#ifdef VORNCRYPT_HAVE_PMULL
bool CpuHasPmull();
#endif

}  // namespace vorncrypt

#endif

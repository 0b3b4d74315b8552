/* Welch's t between the times of two classes of calls, in the manner of
 * dudect: over all calls, and over the calls below each of several
 * percentiles, as cropping cuts the long tail that interrupts add. A |t|
 * above 4.5 says the times tell the classes apart; a smaller one, that this
 * many calls could not. Plain C, for the Linux timing program and the
 * DLL's timing host alike. */
#ifndef VORNCRYPT_BENCH_WELCH_T_H
#define VORNCRYPT_BENCH_WELCH_T_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    double nanoseconds;
    int random_class; /* 0 for the fixed secret, 1 for the random ones */
} TimingSample;

typedef struct {
    double largest_t; /* |t| */
    double crop;      /* the share of calls kept where it was found, 1 for all */
    size_t calls;
} TimingVerdict;

/* The largest |t| over all samples and the crops at percentiles
 * 1 - 2^-(c+1), c = 0 .. 9, of both classes' times together. */
TimingVerdict JudgeTimings(const TimingSample* samples, size_t count);

#ifdef __cplusplus
}
#endif

#endif

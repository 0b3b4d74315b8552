/*
 * Tells how clearly two classes of call times differ by taking the largest |t| of Welch's test
 * over the whole set and ten cropped sets. A sorted copy of the times supplies the thresholds, and
 * the samples themselves stay in place, so a time keeps its class. No state outlives a call.
 */
#include "welch_t.h"

#include <math.h>
#include <stdlib.h>

enum { kCrops = 10 }; /* below the 50, 75, 87.5, ... 99.9 % percentiles */

/* Count, mean and sum of squared deviations, by Welford's update. */
typedef struct {
    double count, mean, squares;
} Moments;

static void AddTo(Moments* m, double x) {
    const double delta = x - m->mean;
    m->count += 1;
    m->mean += delta / m->count;
    /* Uses the deviation from the old mean times that from the new one, so the mean must be
       updated in between: 1 then 3 gives 2 * 1 = 2. */
    m->squares += delta * (x - m->mean);
}

static double WelchT(const Moments* a, const Moments* b) {
    const double variance =
        a->squares / (a->count - 1) / a->count + b->squares / (b->count - 1) / b->count;
    return (a->mean - b->mean) / sqrt(variance);
}

/* |t| over the samples at or below the threshold. */
static double TBelow(const TimingSample* samples, size_t count, double threshold) {
    Moments classes[2] = {{0, 0, 0}, {0, 0, 0}};
    size_t i;
    for (i = 0; i < count; ++i) {
        if (samples[i].nanoseconds <= threshold) {
            AddTo(&classes[samples[i].random_class != 0], samples[i].nanoseconds);
        }
    }
    return fabs(WelchT(&classes[0], &classes[1]));
}

static int CompareTimes(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

TimingVerdict JudgeTimings(const TimingSample* samples, size_t count) {
    TimingVerdict verdict = {0, 1, count};
    double* sorted = (double*)malloc(count * sizeof *sorted);
    size_t i;
    int c;
    if (sorted == NULL || count < 2) {
        free(sorted);
        verdict.largest_t = NAN;
        return verdict;
    }
    for (i = 0; i < count; ++i) sorted[i] = samples[i].nanoseconds;
    qsort(sorted, count, sizeof *sorted, CompareTimes);
    verdict.largest_t = TBelow(samples, count, sorted[count - 1]);
    for (c = 0; c < kCrops; ++c) {
        const double kept = 1 - ldexp(1.0, -(c + 1));
        /* The index rounds down: 1001 calls at kept 0.5 give sorted[500]. */
        const double t = TBelow(samples, count, sorted[(size_t)(kept * (double)(count - 1))]);
        /* False for NaN, so a crop that leaves a class with fewer than two calls is passed over. */
        if (t > verdict.largest_t) {
            verdict.largest_t = t;
            verdict.crop = kept;
        }
    }
    free(sorted);
    return verdict;
}

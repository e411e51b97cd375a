/*
 * Checks the count, mean, extremes and quantiles that CDurationHistogram gives for durations in
 * nanoseconds. Quantiles may be off by 1/128 of the value plus half a nanosecond, while the other
 * figures get no such allowance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/duration_histogram.h"

namespace {

// 1 µs, 2 µs, ... 100 µs.
std::vector<uint64_t> oneToHundredUs()
{
    std::vector<uint64_t> samples;
    for (uint64_t v = 1; v <= 100; ++v)
        samples.push_back(v * 1000);
    return samples;
}

TEST(DurationHistogram, EmptyReadsZero)
{
    const CDurationHistogram h;
    EXPECT_EQ(h.count(), 0u);
    EXPECT_EQ(h.meanNs(), 0);
    EXPECT_EQ(h.quantileNs(0.5), 0);
    EXPECT_EQ(h.maxNs(), 0u);
}

TEST(DurationHistogram, QuantilesByNearestRankWithinTheBucketWidth)
{
    // The expected value is the sample whose rank is q times the count, rounded up: five samples
    // at 0.5 give 2.5, hence the third, and a hundred at 0.99 give the 99th, 99000 ns. A q of 0
    // still means the first.
    struct Case {
        const char* what;
        std::vector<uint64_t> samples;
        double q;
        double expected;
    } cases[] = {
        {"small values are exact", {1, 2, 3, 4}, 0.5, 2},
        {"the rank is rounded up", {1, 2, 3, 4, 5}, 0.5, 3},
        {"p99 of 1..100 us", oneToHundredUs(), 0.99, 99000},
        {"median of 1..100 us", oneToHundredUs(), 0.5, 50000},
        {"a single sample is itself", {2500000}, 0.99, 2500000},
        {"q 0 is the smallest", {7000, 9000, 8000000}, 0, 7000},
        {"q 1 is the largest", {7000, 9000, 8000000}, 1, 8000000},
        {"milliseconds", {10000000, 11000000, 12000000, 13000000, 40000000}, 0.5, 12000000},
        {"an outlier lifts only the top", {20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 900000},
         0.5, 20000},
        {"beyond an hour", {5000000000000ull, 6000000000000ull}, 0.5, 5000000000000ull},
    };
    for (const Case& c : cases) {
        CDurationHistogram h;
        for (uint64_t s : c.samples)
            h.add(s);
        // For 99000 the allowance is about 774 ns; for 2 it is about 0.52, so a neighbouring whole
        // number fails.
        EXPECT_NEAR(h.quantileNs(c.q), c.expected, c.expected / 128 + 0.5) << c.what;
    }
}

TEST(DurationHistogram, CountMeanAndExtremesAreExact)
{
    CDurationHistogram h;
    const uint64_t samples[] = {3, 1000, 1001, 123456789, 64, 65};
    uint64_t sum = 0;
    for (uint64_t s : samples) {
        h.add(s);
        sum += s;
    }
    EXPECT_EQ(h.count(), 6u);
    // The samples add up to 123458922, so the mean is 20576487 ns.
    EXPECT_DOUBLE_EQ(h.meanNs(), sum / 6.0);
    EXPECT_EQ(h.minNs(), 3u);
    EXPECT_EQ(h.maxNs(), 123456789u);
}

// Every value read back from its own bucket stays within 1/128 of itself:
// the bucket boundaries are right across every doubling.
TEST(DurationHistogram, EveryMagnitudeReadsBackClose)
{
    // Grows by about half each step: 1, 2, 4, 7, 11, 17. The + 1 is needed to get started, since 1
    // * 3 / 2 is 1 again.
    for (uint64_t v = 1; v < (1ull << 42); v = v * 3 / 2 + 1) {
        CDurationHistogram h;
        // Of four samples the median is the second, which is v. The 1 below and the 2^50 above
        // keep a v greater than 1 from being the smallest or largest, so an exact extreme cannot
        // pass for a bucket's value.
        h.add(1);
        h.add(v);
        h.add(v);
        h.add(1ull << 50);
        const double got = h.quantileNs(0.5);
        EXPECT_NEAR(got, static_cast<double>(v), static_cast<double>(v) / 128 + 0.5) << v;
    }
}

}  // namespace

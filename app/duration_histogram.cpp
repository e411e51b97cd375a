/*
 * Files each duration under one of a fixed set of counters and answers quantiles by walking those
 * counters from the shortest up. bucketOf() and bucketMiddle() are two directions of the same
 * layout and must be changed together. add() updates the counters and the exact totals in one go,
 * and quantileNs() relies on both.
 */
#include "app/duration_histogram.h"

#include <algorithm>
#include <cmath>

namespace {

const int SUB_BITS = 6;                       // 64 buckets a doubling
const uint64_t SUB_COUNT = 1u << SUB_BITS;
const int TOP_BIT = 42;                       // 2^42 ns: 73 minutes; longer goes in the last bucket
// 64 single-nanosecond buckets plus 37 doublings (bits 6 to 42) of 64 each: 2432.
const size_t BUCKETS = SUB_COUNT + (TOP_BIT - SUB_BITS + 1) * SUB_COUNT;

int highestBit(uint64_t value)
{
    int bit = 0;
    while (value >>= 1)
        ++bit;
    return bit;
}

}  // namespace

CDurationHistogram::CDurationHistogram()
    : m_Buckets(BUCKETS, 0), m_uCount(0), m_dSumNs(0), m_uMin(0), m_uMax(0)
{
}

size_t CDurationHistogram::bucketOf(uint64_t ns)
{
    if (ns < SUB_COUNT)
        return static_cast<size_t>(ns);
    const int bit = highestBit(ns);
    if (bit > TOP_BIT)
        return BUCKETS - 1;
    // The six bits below the highest one pick the bucket within the doubling.
    const uint64_t sub = (ns >> (bit - SUB_BITS)) - SUB_COUNT;
    // For 1000 ns the highest bit is 9, 1000 >> 3 is 125 and sub is 61, giving bucket 64 + 192 +
    // 61 = 317.
    return static_cast<size_t>(SUB_COUNT + (bit - SUB_BITS) * SUB_COUNT + sub);
}

double CDurationHistogram::bucketMiddle(size_t bucket)
{
    if (bucket < SUB_COUNT)
        return static_cast<double>(bucket);
    const size_t octave = (bucket - SUB_COUNT) / SUB_COUNT;
    const size_t sub = (bucket - SUB_COUNT) % SUB_COUNT;
    const double width = std::ldexp(1.0, static_cast<int>(octave));
    // Bucket 317 covers 1000 to 1007 ns, so this gives 125 * 8 + 3.5 = 1003.5.
    return (SUB_COUNT + sub) * width + (width - 1) / 2;
}

void CDurationHistogram::add(uint64_t ns)
{
    ++m_Buckets[bucketOf(ns)];
    // The initial 0 would win every comparison, so the first sample replaces it.
    m_uMin = m_uCount == 0 ? ns : std::min(m_uMin, ns);
    m_uMax = std::max(m_uMax, ns);
    m_dSumNs += static_cast<double>(ns);
    ++m_uCount;
}

double CDurationHistogram::meanNs() const { return m_uCount ? m_dSumNs / static_cast<double>(m_uCount) : 0; }

double CDurationHistogram::quantileNs(double q) const
{
    if (m_uCount == 0)
        return 0;
    q = std::min(1.0, std::max(0.0, q));
    // At least 1, so that q = 0 finds the smallest sample instead of stopping at an empty first
    // bucket.
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(q * static_cast<double>(m_uCount))));
    uint64_t seen = 0;
    for (size_t b = 0; b < m_Buckets.size(); ++b) {
        seen += m_Buckets[b];
        if (seen >= rank)
            return std::min(static_cast<double>(m_uMax), std::max(static_cast<double>(m_uMin), bucketMiddle(b)));
    }
    return static_cast<double>(m_uMax);
}

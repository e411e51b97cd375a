#ifndef VORBIX_APP_DURATION_HISTOGRAM_H
#define VORBIX_APP_DURATION_HISTOGRAM_H

// Durations in nanoseconds, kept as a histogram of fixed size so that an hour
// of frames costs no more memory than a second: below 64 ns every nanosecond
// has its own bucket, above it every doubling is cut into 64 buckets, so a
// median or a p99 read back is within 0.8 % of the true sample. The count,
// the mean, the smallest and the largest sample are exact.

#include <cstddef>
#include <cstdint>
#include <vector>

class CDurationHistogram {
public:
    CDurationHistogram();

    void add(uint64_t ns);

    uint64_t count() const { return m_uCount; }
    // 0 while empty.
    double meanNs() const;
    uint64_t minNs() const { return m_uCount ? m_uMin : 0; }
    uint64_t maxNs() const { return m_uMax; }
    // The sample of rank ceil(q * count) (q in [0, 1]; the nearest-rank
    // rule: the median of 1, 2, 3, 4 is 2), read as the middle of its
    // bucket and kept within the smallest and largest sample; 0 while empty.
    double quantileNs(double q) const;

private:
    static size_t bucketOf(uint64_t ns);
    static double bucketMiddle(size_t bucket);

    std::vector<uint64_t> m_Buckets;
    uint64_t m_uCount;
    double m_dSumNs;
    uint64_t m_uMin;
    uint64_t m_uMax;
};

#endif

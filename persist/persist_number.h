#ifndef VORBIX_PERSIST_PERSIST_NUMBER_H
#define VORBIX_PERSIST_PERSIST_NUMBER_H

// The scan of a floating-point number as stream extraction takes it, without
// a stream: readers of long lists of numbers (a level's vertices) call it for
// every one, so it is inline.

#include <cmath>
#include <cstdlib>

namespace persist_detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of the number at `p` as a floating-point stream extraction
// takes them (sign, digits, point, digits, exponent; no white space skipped):
// their end, or null when they are no number. Infinities, NaNs and
// hexadecimal forms are none here, as they are none for the stream.
//
// Writers hold at most 6 significant digits: with a mantissa up to 2^53 and
// a power of ten up to 1e22 both are exact doubles, so one multiplication or
// division gives the correctly rounded value, the same as strtod's. `exact`
// says whether that applied, and `value` is then set; anything else is left
// to the caller.
inline const char* scanNumber(const char* p, double& value, bool& exact)
{
    static const double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const unsigned long long EXACT_LIMIT = 1ull << 53;
    const int MAX_EXACT_DIGITS = 19;  // no overflow of the 64-bit mantissa
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') {
        ++q;
    }
    unsigned long long mantissa = 0;
    const char* digits = q;
    for (; isDigit(*q); ++q) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    }
    int count = static_cast<int>(q - digits);
    int scale = 0;
    if (*q == '.') {
        const char* fraction = ++q;
        for (; isDigit(*q); ++q) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        }
        scale = -static_cast<int>(q - fraction);
        count -= scale;
    }
    if (count == 0) {
        return nullptr;
    }
    if (*q == 'e' || *q == 'E') {
        ++q;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-') {
            ++q;
        }
        if (!isDigit(*q)) {
            return nullptr;
        }
        int e = 0;
        for (; isDigit(*q); ++q) {
            if (e < 100000) {
                e = e * 10 + (*q - '0');
            }
        }
        scale += negativeExponent ? -e : e;
    }
    exact = count <= MAX_EXACT_DIGITS && mantissa <= EXACT_LIMIT && (mantissa == 0 || (scale >= -22 && scale <= 22));
    if (exact) {
        double v = static_cast<double>(mantissa);
        if (mantissa != 0) {
            v = scale < 0 ? v / POWERS[-scale] : v * POWERS[scale];
        }
        value = negative ? -v : v;
    }
    return q;
}

// The number at `p` as above, read as strtod reads it when the short form
// does not apply: its end, with `value` set, or null when there is none or
// it overflows.
inline const char* scanDouble(const char* p, double& value)
{
    double v = 0.0;
    bool exact = false;
    const char* end = scanNumber(p, v, exact);
    if (!end) {
        return nullptr;
    }
    if (!exact) {
        char* stop = nullptr;
        v = std::strtod(p, &stop);
        if (stop != end) {
            return nullptr;
        }
    }
    if (std::isinf(v)) {
        return nullptr;
    }
    value = v;
    return end;
}

}  // namespace persist_detail

#endif

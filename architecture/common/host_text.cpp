/*
 * Turns host text and floating-point numbers into bounded text and ints, testing for null, NaN and
 * out-of-range values before any copy or cast; round_half_away leaves those tests to
 * truncate_to_int.
 */
#include "host_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

void copy_text(char* dst, const char* src, size_t max_chars)
{
    size_t n = 0;
    if (src)
        while (n < max_chars && src[n] != '\0') ++n;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

int text_to_int(const char* text)
{
    if (!text) return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int truncate_to_int(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

int round_half_away(float x)
{
    // 2.5 becomes 3.0 and -2.5 becomes -3.0, which the truncation keeps as 3 and -3.
    const float r = x >= 0 ? x + 0.5f : x - 0.5f;
    return truncate_to_int(static_cast<double>(r));
}

#pragma once

// What every fuzz target shares: a reader of the fuzzer's bytes, and the
// fault a failed check raises. A fault aborts, which libFuzzer reports as a
// crash with the input that caused it.

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

// The loudest sample that settings within the controls' ranges can give,
// whatever a host stores or sends: the generator hears no value beyond a
// control's range. In this plug-in the saturation holds each channel within
// +-1 before the equaliser, whose impulse response sums to at most 13.7
// (Gain 8, Q 0.1, at 8 kHz; less at higher rates), and the compressor only
// lowers; a search over extreme and random in-range settings, changing as
// they sound, reached 6.54 (+16.3 dBFS). 32 leaves room for settings moving
// while the equaliser rings. The polyphonic test generator's 8 voices reach
// 8 x 2 = 16; the polyphonic edition's 8 voices of this generator, 8 x 32.
// A value beyond a range (a stored "Gain" of 1e30) gives +110 dBFS.
#ifndef FUZZ_VOICES
#define FUZZ_VOICES 1
#endif
constexpr float loudest_in_range = 32.0f * FUZZ_VOICES;

// Below 8 kHz the filters' corners pass half the rate and no such bound holds
// (at the 1 Hz the fuzzers also try, in-range settings reach +188 dBFS):
// there only finiteness is checked.
inline bool has_level_bound(float rate) { return rate >= 8000.0f; }

[[noreturn]] inline void fault(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("fuzz check failed: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// Reads the input front to back; past its end every read yields zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    size_t remaining() const { return size_ - at_; }

    uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    uint32_t u32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{byte()} << (8 * i);
        return value;
    }
    // Any bit pattern: NaN, infinities and denormals included.
    float any_float()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Up to n bytes, fewer at the end of the input.
    std::vector<unsigned char> bytes(size_t n)
    {
        n = std::min(n, remaining());
        std::vector<unsigned char> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    std::vector<unsigned char> rest() { return bytes(remaining()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzz

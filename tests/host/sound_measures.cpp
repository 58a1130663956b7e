/*
 * Measures a sound over spans given in seconds. Each span first becomes a range of frames, kept
 * within the sound and without its end frame, and the measurements read samples only through such
 * ranges. Given several spans, the loudness and the fingerprint treat them as one sound joined end
 * to end. Two fingerprints are compared entry by entry, so they must come from spans of equal
 * length at the same rate. Nothing is kept from one call to the next.
 */
#include "sound_measures.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace measure {

namespace {

const double pi = std::acos(-1.0);

// The frames of a span, within the sound.
std::pair<size_t, size_t> frames_of(const Sound& sound, Span span)
{
    // Clamped before the cast, since a negative double has no defined value as size_t. At 48000
    // Hz, 12 s into a sound of 10 s gives its end, 480000.
    const auto frame = [&](double seconds) {
        const double at = std::round(seconds * sound.rate);
        return static_cast<size_t>(std::clamp(at, 0.0, static_cast<double>(sound.frames())));
    };
    return {frame(span.first), frame(span.second)};
}

double level_db(double power, double reference)
{
    // The tiny addend keeps the logarithm finite: a power of 0 gives -300 dB, which is then raised
    // to -90.
    return std::max(10.0 * std::log10(power / reference + 1e-30), -90.0);
}

double rms_difference(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    // Runs over a's length, so b must be at least as long.
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return a.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(a.size()));
}

}  // namespace

double offset(const Sound& sound, Span span)
{
    const auto [from, to] = frames_of(sound, span);
    double largest = 0.0;
    for (const std::vector<float>& channel : sound.samples) {
        double weighted = 0.0, weights = 0.0;
        for (size_t i = from; i < to; ++i) {
            const double w = 1.0 - std::cos(2.0 * pi * static_cast<double>(i - from) / static_cast<double>(to - from));
            weighted += w * channel[i];
            weights += w;
        }
        // An empty span, or one of a single frame, has no weight at all and counts as an offset of
        // 0.
        if (weights > 0.0) largest = std::max(largest, std::fabs(weighted / weights));
    }
    return largest;
}

std::optional<double> loudness(const Sound& sound, const std::vector<Span>& spans)
{
    // The deleter frees the meter on each way out, the early return included.
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(static_cast<unsigned>(sound.channels), static_cast<unsigned long>(sound.rate), EBUR128_MODE_I),
        [](ebur128_state* state) { ebur128_destroy(&state); });
    if (!meter) throw std::runtime_error("libebur128 cannot measure this sound");
    std::vector<float> frames;
    for (const Span& span : spans) {
        const auto [from, to] = frames_of(sound, span);
        frames.clear();
        // The library takes interleaved samples, one of each channel for every frame.
        for (size_t i = from; i < to; ++i)
            for (const std::vector<float>& channel : sound.samples) frames.push_back(channel[i]);
        ebur128_add_frames_float(meter.get(), frames.data(), to - from);
    }
    double lufs = -HUGE_VAL;
    // Silence measures as minus infinity, which is turned into no value.
    if (ebur128_loudness_global(meter.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) return std::nullopt;
    return lufs;
}

Fingerprint fingerprint(const Sound& sound, const std::vector<Span>& spans)
{
    std::vector<double> mono;
    for (const Span& span : spans) {
        const auto [from, to] = frames_of(sound, span);
        for (size_t i = from; i < to; ++i) {
            double sum = 0.0;
            for (const std::vector<float>& channel : sound.samples) sum += channel[i];
            // The sum is not halved, as a common factor cancels in the relative levels.
            mono.push_back(sum);
        }
    }

    Fingerprint print;
    std::vector<double> bands;
    // Three steps double the centre: 50, 63, 79.4, 100 Hz, and so on to about 16.1 kHz, 26 bands
    // in all.
    for (double centre = 50.0; centre < 17000.0; centre *= std::cbrt(2.0)) {
        // A band-pass a third of an octave wide, 0 dB at its centre (the
        // Audio EQ Cookbook's).
        const double w = 2.0 * pi * centre / sound.rate;
        const double alpha = std::sin(w) * std::sinh(std::log(2.0) / 6.0 * w / std::sin(w));
        const double a0 = 1.0 + alpha, b0 = alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, power = 0;
        for (double x : mono) {
            const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
            // The older values must move first, or x2 and y2 would receive the current sample.
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            power += y * y;
        }
        bands.push_back(power);
    }
    double total = 0;
    for (double band : bands) total += band;
    for (double band : bands) print.spectrum.push_back(level_db(band, total));

    const size_t frame = static_cast<size_t>(sound.rate / 20);
    std::vector<double> frames;
    // At 48000 Hz a frame is 2400 samples; a shorter rest at the end is dropped.
    for (size_t at = 0; at + frame <= mono.size(); at += frame) {
        double power = 0;
        for (size_t i = at; i < at + frame; ++i) power += mono[i] * mono[i];
        frames.push_back(power);
    }
    const double loudest = frames.empty() ? 1.0 : *std::max_element(frames.begin(), frames.end());
    for (double power : frames) print.envelope.push_back(level_db(power, loudest));
    return print;
}

double distance(const Fingerprint& a, const Fingerprint& b)
{
    return std::max(rms_difference(a.spectrum, b.spectrum), rms_difference(a.envelope, b.envelope));
}

}  // namespace measure

// What the factory sound tests measure in a render besides what
// orvek-render's summary gives (loudness and true peak): the DC offset over
// a span, the loudness of a few spans, and a fingerprint that tells two
// sounds apart.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "sound_file.h"

namespace measure {

// A span of a render, in seconds.
using Span = std::pair<double, double>;

// The largest offset of any channel over the span: its mean weighted by a
// Hann window, so that the parts of periods at the ends leave no offset of
// their own (a tone of n periods gives about its amplitude / n^3).
double offset(const Sound& sound, Span span);

// The integrated loudness (EBU R 128) of the spans one after the other, in
// LUFS: nothing when they are too short or too quiet to have one.
std::optional<double> loudness(const Sound& sound, const std::vector<Span>& spans);

// Levels in dB (at least -90): the spectrum as the level of each third of
// an octave from 50 Hz to 16 kHz relative to the whole (both channels
// together), and the envelope as the level of each 50 ms relative to the
// loudest, over the spans one after the other.
struct Fingerprint {
    std::vector<double> spectrum, envelope;
};
Fingerprint fingerprint(const Sound& sound, const std::vector<Span>& spans);

// How far apart two fingerprints of the same spans are, in dB: the RMS
// difference of their spectra or of their envelopes, whichever is larger.
double distance(const Fingerprint& a, const Fingerprint& b);

}  // namespace measure

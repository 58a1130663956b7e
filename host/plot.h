// The picture of a render (PNG, drawn with cairo): each channel's waveform
// over time with its envelope, and the channels' spectra.
#pragma once

#include <string>

#include "plot_data.h"

struct PlotText {
    std::string title;     // module and output
    std::string subtitle;  // rate, length, levels
    int sample_rate = 48000;
    double seconds = 0.0;
};

// Throws HostError when the file cannot be written.
void write_plot(const std::string& path, const PlotText& text, const WaveformColumns& waveform,
                SpectrumAverage& spectrum);

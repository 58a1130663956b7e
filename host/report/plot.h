// The picture of a render (PNG, drawn with cairo): each channel's waveform
// over time with its envelope, and the channels' spectra.
#pragma once

#include <string>

#include "output_file.h"
#include "plot_data.h"

struct PlotText {
    std::string title;     // module and output
    std::string subtitle;  // rate, length, levels
    int sample_rate = 48000;
    double seconds = 0.0;
};

// Draws into file, not yet put in place; throws HostError when it cannot.
void write_plot(OutputFile& file, const PlotText& text, const WaveformColumns& waveform, SpectrumAverage& spectrum);

// What a render did, printed when it is complete: as lines of text or as
// one JSON object (--json).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "render.h"

struct RenderSummary {
    std::string plugin_name, plugin_format, plugin_location;
    std::string output_path, output_format;  // empty without a sound file
    std::string input_path;                  // empty without --input
    std::string picture_path, preset_path;
    int sample_rate = 0;
    double seconds = 0.0;
    RenderCounts counts;
    std::vector<std::string> channel_names;
    std::vector<double> peaks, rms;  // linear, per channel
    std::int64_t non_finite = 0;
    std::int64_t zeroed = 0;   // non-finite samples written as 0
    std::int64_t clipped = 0;  // samples beyond full scale in a file that cannot hold them
    std::optional<double> integrated_lufs;
    double true_peak = 0.0;  // linear
    double gain_db = 0.0;
    bool silent = false;
    double took_seconds = 0.0;
};

void print_summary_text(const RenderSummary& summary, std::FILE* out);
void print_summary_json(const RenderSummary& summary, std::FILE* out);

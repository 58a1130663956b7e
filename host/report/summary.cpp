/*
 * Writes a finished RenderSummary to a stream, either as sentences for a reader or as one JSON
 * object for a program. Both printers take linear levels and convert them to decibels here, and
 * both share the same speed calculation. They differ on absent values: the text drops the line or
 * phrase of an empty path, while the JSON keeps the key and gives it null, so its set of keys
 * stays the same.
 */
#include "summary.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "text.h"

namespace {

// Zero takes the plural form: "0 blocks", "1 block", "2 blocks".
std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string decibels(double linear, const char* unit)
{
    // Written as a negated comparison so that a NaN lands here too, as well as 0, whose logarithm
    // is minus infinity. A linear 0.5 goes on to print as -6.02.
    if (!(linear > 0.0)) return std::string("-inf ") + unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %s", 20.0 * std::log10(linear), unit);
    return text;
}

// Levels in dB, and null for silence, which JSON cannot write as -inf.
nlohmann::ordered_json decibels_json(double linear)
{
    return linear > 0.0 ? nlohmann::ordered_json(20.0 * std::log10(linear)) : nlohmann::ordered_json(nullptr);
}

// Seconds of audio per second of work: 60 s rendered in 2 s is 30. A time of 0 gives 0 and avoids
// the division.
double speed(const RenderSummary& s) { return s.took_seconds > 0.0 ? s.seconds / s.took_seconds : 0.0; }

}  // namespace

void print_summary_text(const RenderSummary& s, std::FILE* out)
{
    if (!s.input_path.empty()) std::fprintf(out, "input: %s\n", s.input_path.c_str());
    std::fprintf(out, "events: %s, %s, %s in %s\n",
                 plural(s.counts.parameter_changes, "parameter change", "parameter changes").c_str(),
                 plural(s.counts.midi_messages, "MIDI message", "MIDI messages").c_str(),
                 plural(s.counts.sysex_messages, "system-exclusive message", "system-exclusive messages").c_str(),
                 plural(s.counts.blocks, "block", "blocks").c_str());
    std::string peaks = "peak", levels = "RMS";
    // Builds the peak and RMS lists in one pass. The loop runs over peaks, so channel_names and
    // rms must have at least as many entries.
    for (size_t c = 0; c < s.peaks.size(); ++c) {
        const std::string separator = c == 0 ? " " : ", ";
        peaks += separator + s.channel_names[c] + " " + dbfs_text(s.peaks[c]);
        levels += separator + s.channel_names[c] + " " + dbfs_text(s.rms[c]);
    }
    std::string non_finite = "non-finite samples " + std::to_string(s.non_finite);
    if (s.zeroed > 0) non_finite += " (written as 0)";
    char taken[96];
    std::snprintf(taken, sizeof taken, "took %s, %.1fx real time", seconds_text(s.took_seconds).c_str(), speed(s));
    // The strings made inside the call live until the whole statement ends, so their c_str()
    // pointers hold while fprintf reads them.
    std::fprintf(out, "rendered %s at %d Hz%s%s%s: %s; %s; %s; %s\n", seconds_text(s.seconds).c_str(), s.sample_rate,
                 s.output_path.empty() ? "" : " to ", s.output_path.c_str(),
                 s.output_path.empty() ? "" : (" (" + s.output_format + ")").c_str(), peaks.c_str(), levels.c_str(),
                 non_finite.c_str(), taken);
    // Stays as it is when no integrated loudness was measured; a value overwrites it.
    char integrated[32] = "-inf LUFS";
    if (s.integrated_lufs) std::snprintf(integrated, sizeof integrated, "%.1f LUFS", *s.integrated_lufs);
    std::fprintf(out, "loudness: integrated %s, true peak %s\n", integrated, decibels(s.true_peak, "dBTP").c_str());
    if (!s.picture_path.empty()) std::fprintf(out, "picture: %s\n", s.picture_path.c_str());
    if (!s.preset_path.empty()) std::fprintf(out, "preset: %s\n", s.preset_path.c_str());
}

void print_summary_json(const RenderSummary& s, std::FILE* out)
{
    // Starts as an explicit array, so that a summary without channels prints [] and not null.
    nlohmann::ordered_json channels = nlohmann::ordered_json::array();
    for (size_t c = 0; c < s.peaks.size(); ++c)
        channels.push_back({{"name", s.channel_names[c]},
                            {"peak_dbfs", decibels_json(s.peaks[c])},
                            {"rms_dbfs", decibels_json(s.rms[c])}});
    // ordered_json keeps the keys in the order written here. The output format depends on
    // output_path, so it is null whenever there is no sound file, whatever output_format holds.
    nlohmann::ordered_json summary = {
        {"plugin", {{"name", s.plugin_name}, {"format", s.plugin_format}, {"location", s.plugin_location}}},
        {"input", s.input_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.input_path)},
        {"output", s.output_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.output_path)},
        {"output_format", s.output_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.output_format)},
        {"picture", s.picture_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.picture_path)},
        {"preset", s.preset_path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.preset_path)},
        {"sample_rate", s.sample_rate},
        {"frames", s.counts.frames},
        {"seconds", s.seconds},
        {"events",
         {{"parameter_changes", s.counts.parameter_changes},
          {"midi_messages", s.counts.midi_messages},
          {"sysex_messages", s.counts.sysex_messages},
          {"blocks", s.counts.blocks}}},
        {"channels", channels},
        {"non_finite_samples", s.non_finite},
        {"non_finite_written_as_zero", s.zeroed},
        {"clipped_samples", s.clipped},
        {"integrated_lufs", s.integrated_lufs ? nlohmann::ordered_json(*s.integrated_lufs) : nlohmann::ordered_json(nullptr)},
        {"true_peak_dbtp", decibels_json(s.true_peak)},
        {"gain_db", s.gain_db},
        {"silent", s.silent},
        {"took_seconds", s.took_seconds},
        {"real_time_factor", speed(s)},
    };
    // A path or plug-in name need not be valid UTF-8, and dump throws on such text by default.
    // With replace, the bad bytes become the Unicode replacement character and the summary still
    // prints. Valid non-ASCII text is written unescaped.
    std::fprintf(out, "%s\n", summary.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

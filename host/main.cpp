// orvek-render: loads a VST 2.4 module as a workstation does and renders it
// offline to a sound file, with parameter changes, MIDI, presets, a summary
// and a picture.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "host_error.h"
#include "listing.h"
#include "midi_messages.h"
#include "module_location.h"
#include "options.h"
#include "plot.h"
#include "plot_data.h"
#include "plugin_module.h"
#include "plugin_state.h"
#include "progress_bar.h"
#include "render.h"
#include "signal_stats.h"
#include "text.h"

namespace {

// Used when --length is absent and no timed change or MIDI file reaches past time 0.
constexpr double default_length_seconds = 2.0;
constexpr int spectrum_frame = 8192;
constexpr int picture_columns = 1090;

// Set by Ctrl-C or a termination request; the render stops at the next block
// and removes what it has written so far.
volatile std::sig_atomic_t stop_requested = 0;

// Only stores a flag, since very little else is allowed inside a signal handler; the progress
// callback in render_outputs acts on it.
void request_stop(int) { stop_requested = 1; }

void catch_stop_requests()
{
    // Value-initialised, so sa_flags is 0 and system calls are not restarted: a blocking call cut
    // short by the signal may return with EINTR.
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Empty text means there is nothing to say, which lets callers pass on the result of apply_setting
// unchecked. Notes go to stderr and so stay out of the listing and summary on stdout.
void note(const Options& options, const std::string& text)
{
    if (!options.quiet && !text.empty()) std::fprintf(stderr, "orvek-render: note: %s\n", text.c_str());
}

// A path given by the user is returned as it is, without a look at the disk. Otherwise the first
// default candidate that exists wins, so the order of the candidates is their priority.
std::string module_path(const Options& options)
{
    if (!options.module_path.empty()) return options.module_path;
    const std::vector<std::string> candidates = default_module_candidates();
    for (const std::string& candidate : candidates) {
        char resolved[PATH_MAX];
        // realpath fails unless the whole path exists, so it serves as the existence test as well;
        // it needs a buffer of PATH_MAX bytes.
        if (::realpath(candidate.c_str(), resolved)) return resolved;
    }
    std::string tried;
    for (const std::string& candidate : candidates) tried += (tried.empty() ? "" : ", ") + quoted(candidate);
    throw HostError("no module named and the default one is not installed (looked for " + tried +
                    "); name one with --module FILE.so");
}

// Rounds to the nearest frame, so 0.5 s at 44100 Hz is frame 22050, and a time shorter than half a
// frame becomes 0.
std::int64_t to_frames(double seconds, int sample_rate)
{
    return static_cast<std::int64_t>(std::llround(seconds * sample_rate));
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The module's state before rendering: the preset, then every --set in order.
void set_up_module(PluginModule& module, const Options& options)
{
    module.set_sample_rate(static_cast<float>(options.sample_rate));
    module.set_block_size(options.block_size);
    if (!options.load_preset_path.empty())
        apply_preset(module, read_preset_file(options.load_preset_path), options.load_preset_path);
    // Each setting is applied before the next is looked up, so for a parameter set twice the later
    // value stands.
    for (const ParameterSetting& setting : options.settings)
        note(options, apply_setting(module, find_parameter(module, setting.parameter), setting));
}

// Every timed change and message with its frame, and the render's length.
// Reads and checks every input, so that nothing is written for a bad one.
RenderPlan make_plan(PluginModule& module, const Options& options)
{
    RenderPlan plan;
    plan.sample_rate = options.sample_rate;
    plan.block_size = options.block_size;
    // Stays 0 when there are no events and also when all of them are at time 0; both cases fall
    // back to the default length.
    double last_event = 0.0;
    for (const TimedSetting& timed : options.timed) {
        plan.changes.push_back({to_frames(timed.seconds, options.sample_rate),
                                find_parameter(module, timed.setting.parameter), timed.setting});
        last_event = std::max(last_event, timed.seconds);
    }
    if (!options.midi_path.empty()) {
        const MidiFileContents midi = read_midi_file(options.midi_path);
        for (const TimedMessage& message : midi.messages)
            plan.messages.push_back({to_frames(message.seconds, options.sample_rate), message.bytes});
        last_event = std::max(last_event, midi.length_seconds);
    }
    // System-exclusive files go to frame 0 but are appended behind the MIDI file's messages, so
    // the list is not in time order yet. They leave last_event alone and do not lengthen the
    // render.
    for (const std::string& path : options.sysex_paths)
        for (auto& message : read_sysex_file(path)) plan.messages.push_back({0, std::move(message)});

    // With a single --at 3 and a tail of 1 s at 48000 Hz, the length is 144000 frames and the
    // total 192000.
    const double length = options.length_seconds.value_or(last_event > 0.0 ? last_event : default_length_seconds);
    // A very short --length can round to 0 frames; at least one is rendered.
    plan.length_frames = std::max<std::int64_t>(to_frames(length, options.sample_rate), 1);
    plan.total_frames = plan.length_frames + to_frames(options.tail_seconds, options.sample_rate);
    // Changes may fall in the tail, and exactly on its end. With the 192000 frames above, a change
    // at 3.5 s (168000) passes and one at 4.5 s (216000) is refused.
    for (const ParameterChange& change : plan.changes)
        if (change.frame > plan.total_frames)
            throw usage_error("--at " + seconds_text(static_cast<double>(change.frame) / options.sample_rate) + " " +
                              change.setting.spelled + " comes after the end of the render at " +
                              seconds_text(static_cast<double>(plan.total_frames) / options.sample_rate));
    return plan;
}

// Renders into the sound file and the picture the options name, then prints
// the summary.
void render_outputs(PluginModule& module, const Options& options, RenderPlan& plan, SampleFormat format)
{
    // Must come before render, which takes the arranged plan; the messages it drops are counted
    // for the note.
    const std::size_t dropped = arrange_plan(plan);
    if (dropped > 0)
        note(options, plural(dropped, "MIDI message", "MIDI messages") + " after the playing time of " +
                          seconds_text(static_cast<double>(plan.length_frames) / options.sample_rate) + " left out");

    const int channels = module.descriptor().numOutputs;
    // Checked before the writer exists, so no sound file is begun for a module without outputs.
    if (channels <= 0) throw HostError("the module has no audio outputs to render");
    std::unique_ptr<AudioWriter> writer;
    if (!options.output_path.empty())
        writer = std::make_unique<AudioWriter>(options.output_path, format, channels, options.sample_rate);
    SignalStats stats(channels);
    // These two are created together, so testing waveform alone covers both; like writer, they
    // stay null when the output was not asked for.
    std::unique_ptr<WaveformColumns> waveform;
    std::unique_ptr<SpectrumAverage> spectrum;
    if (!options.plot_path.empty()) {
        waveform = std::make_unique<WaveformColumns>(channels, picture_columns, plan.total_frames);
        spectrum = std::make_unique<SpectrumAverage>(channels, spectrum_frame);
    }
    ProgressBar progress(plan.total_frames, options.sample_rate, !options.quiet);
    catch_stop_requests();

    const auto started = std::chrono::steady_clock::now();
    const RenderCounts counts = render(
        module, plan,
        [&](const ParameterChange& change) { note(options, apply_setting(module, change.index, change.setting)); },
        [&](const std::vector<const float*>& block, int frames) {
            if (writer) writer->write(block, frames);
            stats.add(block, frames);
            if (waveform) {
                waveform->add(block, frames);
                spectrum->add(block, frames);
            }
        },
        [&](std::int64_t done) {
            // Throwing here leaves render_outputs before the picture is drawn and before commit()
            // is reached.
            if (stop_requested) throw HostError("interrupted; nothing was written");
            progress.update(done);
        });
    // Covers the render with its file writing and statistics, but not the drawing of the picture
    // or the commit.
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.finish();

    const double seconds = static_cast<double>(plan.total_frames) / options.sample_rate;
    const std::string levels = stats.describe();
    // The picture first: a sound file is renamed into place only when both are complete.
    if (waveform) {
        PlotText text;
        text.title = module.effect_name() + (options.output_path.empty() ? "" : "  -  " + options.output_path);
        text.subtitle = std::to_string(options.sample_rate) + " Hz, " + seconds_text(seconds) + "; " + levels;
        text.sample_rate = options.sample_rate;
        text.seconds = seconds;
        write_plot(options.plot_path, text, *waveform, *spectrum);
    }
    if (writer) writer->commit();

    if (!options.quiet) {
        std::printf("events: %s, %s, %s in %s\n",
                    plural(counts.parameter_changes, "parameter change", "parameter changes").c_str(),
                    plural(counts.midi_messages, "MIDI message", "MIDI messages").c_str(),
                    plural(counts.sysex_messages, "system-exclusive message", "system-exclusive messages").c_str(),
                    plural(counts.blocks, "block", "blocks").c_str());
        char speed[64];
        // Three seconds of sound rendered in 0.25 s give "12.0x"; a measured time of 0 prints 0.0x
        // instead of dividing by it.
        std::snprintf(speed, sizeof speed, "%.1fx real time", taken > 0.0 ? seconds / taken : 0.0);
        std::printf("rendered %s at %d Hz%s%s: %s; took %s, %s\n", seconds_text(seconds).c_str(), options.sample_rate,
                    options.output_path.empty() ? "" : " to ", options.output_path.c_str(), levels.c_str(),
                    seconds_text(taken).c_str(), speed);
        if (!options.plot_path.empty()) std::printf("picture: %s\n", options.plot_path.c_str());
    }
    // Printed even with --quiet, as it concerns the sound itself.
    if (stats.non_finite() > 0)
        std::fprintf(stderr, "orvek-render: warning: the module produced %lld non-finite samples\n",
                     static_cast<long long>(stats.non_finite()));
}

// Settles everything the command line alone can decide, then loads the module, applies the
// settings, builds the plan and only then produces output.
int run(int argc, char** argv)
{
    const Options options = parse_options(argc, argv);
    if (options.help) {
        std::fputs(usage_text(), stdout);
        return exit_ok;
    }
    if (options.version) {
        std::printf("orvek-render %s\n", ORVEK_HOST_VERSION);
        return exit_ok;
    }
    // --list and --save-preset are enough by themselves; in that case nothing is rendered.
    const bool renders = !options.output_path.empty() || !options.plot_path.empty();
    if (!renders && !options.list && options.save_preset_path.empty())
        throw usage_error("nothing to do: name an output file (for example out.wav), --plot FILE.png, "
                          "--save-preset FILE.fxp or --list (orvek-render --help lists the options)");
    const SampleFormat format = options.format.value_or(SampleFormat::pcm24);
    // The result is not used; the call stands here so that a refusal of the file name or format
    // comes before the module is loaded.
    if (!options.output_path.empty()) sound_file_format(options.output_path, format);

    PluginModule module(module_path(options));
    set_up_module(module, options);
    // Built even when nothing will be rendered, so an unreadable MIDI file or a misplaced --at
    // ends the run before a preset is written.
    RenderPlan plan = make_plan(module, options);

    // The preset and the listing show the state after the --set options but before the render, so
    // changes made with --at are in neither.
    if (!options.save_preset_path.empty()) {
        write_preset_file(options.save_preset_path, capture_preset(module));
        if (!options.quiet) std::printf("preset: %s\n", options.save_preset_path.c_str());
    }
    if (options.list) print_listing(module, stdout);
    if (renders) render_outputs(module, options, plan, format);
    return exit_ok;
}

}  // namespace

// A HostError brings its own exit status, which is how a wrong command line and a failed render
// end differently; other standard exceptions end with exit_failure.
int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const HostError& error) {
        // stdout may be buffered; flushing it first keeps text already printed ahead of the error
        // when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "orvek-render: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "orvek-render: %s\n", error.what());
        return exit_failure;
    }
}

// orvek-render: loads a VST 2.4 module, an LV2 or a CLAP plug-in as a workstation
// does and renders it offline to a sound file, with parameter changes, MIDI,
// a sound file into its inputs, presets, a summary and a picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "automation.h"
#include "delivery.h"
#include "host_error.h"
#include "input_sound.h"
#include "listing.h"
#include "midi_messages.h"
#include "options.h"
#include "output_file.h"
#include "parameter_settings.h"
#include "plot.h"
#include "plugin.h"
#include "plugin_loader.h"
#include "progress_bar.h"
#include "render.h"
#include "sample_spool.h"
#include "signal_cleanup.h"
#include "sound_format.h"
#include "summary.h"
#include "text.h"

namespace {

// Playing time when --length, an input sound and the events all leave it open, which includes a
// last event at time 0. The tail is added on top.
constexpr double default_length_seconds = 2.0;

// Empty text means there is nothing to tell, so callers can pass on the result of apply_setting
// unchecked. Standard error keeps notes out of a sound written to standard output.
void note(const Options& options, const std::string& text)
{
    if (!options.quiet && !text.empty()) std::fprintf(stderr, "orvek-render: note: %s\n", text.c_str());
}

// Ignores --quiet, unlike note(), so non-finite or clipped samples are reported even when the
// summary is not printed.
void warning(const std::string& text) { std::fprintf(stderr, "orvek-render: warning: %s\n", text.c_str()); }

// Rounds to the nearest frame instead of cutting: 0.00002 s at 48000 Hz is 0.96 and becomes frame
// 1. The result needs 64 bits, since 86400 s at 384000 Hz is over 33 thousand million frames.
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

// Every file the run writes, made before anything is rendered so that an
// output that cannot be written stops the run at once.
struct Outputs {
    std::unique_ptr<AudioWriter> sound;
    std::unique_ptr<OutputFile> picture;
    std::unique_ptr<OutputFile> preset;
    // Where the summary and listings go: standard output, unless the sound
    // or another output goes there.
    std::FILE* report = stdout;
};

// The channel count is checked only for a sound; a run with just a picture gets past this and
// meets the same check in render_outputs.
Outputs open_outputs(const Options& options, const SoundFormat& format, int channels)
{
    Outputs outputs;
    if (!options.save_preset_path.empty())
        outputs.preset = std::make_unique<OutputFile>(options.save_preset_path, "preset");
    if (!options.plot_path.empty()) outputs.picture = std::make_unique<OutputFile>(options.plot_path, "picture");
    if (!options.output_path.empty()) {
        if (channels <= 0) throw HostError("the plug-in has no audio outputs to render");
        outputs.sound = std::make_unique<AudioWriter>(options.output_path, format, channels, options.sample_rate);
    }
    // Report text mixed into the bytes of a piped file would spoil it, so one output on standard
    // output is enough to move the reports to standard error.
    const bool taken = (outputs.sound && outputs.sound->file().is_standard_output()) ||
                       (outputs.picture && outputs.picture->is_standard_output()) ||
                       (outputs.preset && outputs.preset->is_standard_output());
    if (taken) outputs.report = stderr;
    return outputs;
}

// What a saved preset is called where its file carries a name: the file's
// name without its extension; on standard output, the plug-in's name.
std::string preset_label(const std::string& path, Plugin& plugin)
{
    // stem() drops the folder and just the last extension: "out/warm.v2.fxp" is labelled
    // "warm.v2".
    if (path == "-") return plugin.name();
    return std::filesystem::path(path).stem().string();
}

// The plug-in's state before rendering: the preset, then every --set in order.
void set_up_plugin(Plugin& plugin, const Options& options)
{
    if (!options.factory_preset.empty()) plugin.load_factory_preset(options.factory_preset);
    if (!options.load_preset_path.empty()) plugin.load_preset(options.load_preset_path);
    for (const ParameterSetting& setting : options.settings)
        note(options, apply_setting(plugin, find_control(plugin, setting.parameter), setting));
}

// A problem with a change read from a file is the file's: it names the file
// and line, and the run fails with status 1.
int control_of(Plugin& plugin, const TimedSetting& timed)
{
    try {
        return find_control(plugin, timed.setting.parameter);
    } catch (const HostError& error) {
        // An empty origin, as --at stores it, marks a change from the command line, whose error
        // goes on as thrown with its own status. Otherwise a new error is built from the message,
        // and the first one's status is not carried over.
        if (timed.origin.empty()) throw;
        throw HostError(timed.origin + ": " + error.what());
    }
}

// Every timed change and message with its frame, and the render's length:
// --length, else the input sound's, else the last event's. Reads and checks
// every input, so that nothing is rendered for a bad one.
RenderPlan make_plan(Plugin& plugin, const Options& options, const InputSound* input)
{
    RenderPlan plan;
    plan.sample_rate = options.sample_rate;
    plan.block_size = options.block_size;
    // A copy, because options is constant and more changes are appended. The list is in order of
    // source, not of time: --at first, then each file, then each ramp.
    std::vector<TimedSetting> timed = options.timed;
    for (const std::string& path : options.automation_paths) {
        const std::vector<TimedSetting> changes = read_automation_file(path);
        timed.insert(timed.end(), changes.begin(), changes.end());
    }
    for (const RampSetting& ramp : options.ramps) {
        const std::vector<TimedSetting> steps = ramp_steps(ramp, options.sample_rate, options.block_size);
        timed.insert(timed.end(), steps.begin(), steps.end());
    }
    double last_event = 0.0;
    // Looking the parameter up now makes an unknown name fail before rendering; the plan then
    // carries the control's index.
    for (const TimedSetting& change : timed) {
        plan.changes.push_back({to_frames(change.seconds, options.sample_rate), control_of(plugin, change),
                                change.setting, change.origin});
        last_event = std::max(last_event, change.seconds);
    }
    if (!options.midi_path.empty()) {
        const MidiFileContents midi = read_midi_file(options.midi_path);
        // With --length the file's end no longer sets the playing time, so a longer file is
        // accepted and what lies beyond is left out when the plan is arranged.
        if (!options.length_seconds && midi.length_seconds > longest_seconds)
            throw HostError("MIDI file " + quoted(options.midi_path) + " ends at " + seconds_text(midi.length_seconds) +
                            ", beyond the longest playing time of 86400 s (the most --length takes); give "
                            "--length to play its start");
        for (const TimedMessage& message : midi.messages)
            plan.messages.push_back({to_frames(message.seconds, options.sample_rate), message.bytes});
        last_event = std::max(last_event, midi.length_seconds);
    }
    for (const std::string& path : options.sysex_paths)
        for (auto& message : read_sysex_file(path)) plan.messages.push_back({0, std::move(message)});

    // With a single --at 0.5 at 48000 Hz this gives 24000 frames; with changes at time 0 alone,
    // last_event is 0 and the default of 2 s gives 96000.
    const std::int64_t length =
        options.length_seconds ? to_frames(*options.length_seconds, options.sample_rate)
        : input                ? input->frames()
                               : to_frames(last_event > 0.0 ? last_event : default_length_seconds, options.sample_rate);
    // Keeps at least one frame when rounding gives 0: --length 0.00001 at 48000 Hz is 0.48 of a
    // frame.
    plan.length_frames = std::max<std::int64_t>(length, 1);
    plan.total_frames = plan.length_frames + to_frames(options.tail_seconds, options.sample_rate);
    // The limit includes the tail. With --length 1 --tail 1 at 48000 Hz the total is 96000 frames:
    // a change at 1.5 s (frame 72000) is accepted, one at 2.5 s (frame 120000) is refused. An
    // empty origin makes it a command-line error, any other a failure of the input.
    for (const ParameterChange& change : plan.changes)
        if (change.frame > plan.total_frames) {
            const std::string what = change.origin.empty()
                                         ? "--at " + seconds_text(static_cast<double>(change.frame) / options.sample_rate) +
                                               " " + change.setting.spelled
                                         : change.origin + " (" + change.setting.spelled + ")";
            throw HostError(what + " comes after the end of the render at " +
                                seconds_text(static_cast<double>(plan.total_frames) / options.sample_rate),
                            change.origin.empty() ? exit_usage : exit_failure);
        }
    return plan;
}

// Why a render may be silent, for the note that says it is.
class SilenceWatch {
public:
    // Has to run after set_up_plugin and before render, because it reads the gate's starting value
    // from the plug-in.
    SilenceWatch(Plugin& plugin, const RenderPlan& plan, bool fed) : plugin_(plugin), fed_(fed)
    {
        for (int i = 0; i < plugin.control_count(); ++i)
            if (same_text(plugin.control(i).name, "gate")) gate_ = i;
        if (gate_ >= 0) gate_opened_ = plugin.normalised(gate_) > 0.0;
        // Masking off the channel leaves 0x90 for a note-on on any of the 16 channels. MIDI treats
        // a note-on with velocity 0 as a note-off, so 90 3C 00 does not count here, while 93 3C 40
        // does.
        for (const MidiDelivery& message : plan.messages)
            if (message.bytes.size() >= 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                notes_ = true;
    }
    // Called after the change has been applied, because it reads the value back from the plug-in.
    // Once seen open, the gate counts as opened even if it closes again.
    void changed(int index)
    {
        if (index == gate_ && plugin_.normalised(gate_) > 0.0) gate_opened_ = true;
    }
    // Gives the first reason that fits: a gate not seen open, then inputs that were not fed, then
    // missing notes. The text is empty when none applies.
    std::string hint() const
    {
        if (gate_ >= 0 && !gate_opened_)
            return "this plug-in plays while its \"" + plugin_.control(gate_).name +
                   "\" parameter is 1 (for example --set gate=1)";
        if (plugin_.input_channels() > 0 && !fed_)
            return "this plug-in takes audio inputs; feed it a sound file with --input FILE";
        if (plugin_.takes_midi() && !notes_) return "this plug-in plays MIDI notes; send some with --midi FILE.mid";
        return "";
    }

private:
    Plugin& plugin_;
    bool fed_;
    int gate_ = -1;
    bool gate_opened_ = false;
    bool notes_ = false;
};

// Renders into the outputs, puts them in place and prints the summary.
void render_outputs(Plugin& plugin, const Options& options, RenderPlan& plan, InputSound* input,
                    Outputs& outputs)
{
    const std::size_t dropped = arrange_plan(plan);
    if (dropped > 0)
        note(options, plural(dropped, "MIDI message", "MIDI messages") + " after the playing time of " +
                          seconds_text(static_cast<double>(plan.length_frames) / options.sample_rate) + " left out");

    const int channels = plugin.output_channels();
    if (channels <= 0) throw HostError("the plug-in has no audio outputs to render");
    // The whole length is known before the first sample, so the kind of header can be settled now.
    // Stereo 24-bit samples at 48000 Hz take 288000 bytes a second and reach 4 GiB after about
    // 14913 s, a little over four hours.
    if (outputs.sound && outputs.sound->begin(plan.total_frames))
        note(options, "a WAV of " + seconds_text(static_cast<double>(plan.total_frames) / options.sample_rate) +
                          " would pass the 4 GiB its header can count; it is written as RF64");
    Delivery delivery(outputs.sound.get(), channels, options.sample_rate, plan.total_frames, outputs.picture != nullptr);
    std::unique_ptr<SampleSpool> spool;
    double raw_peak = 0.0;
    // Normalizing needs the peak of the whole render before the first sample can be scaled, so
    // blocks wait in the spool. A fixed gain is known now and each block goes straight on: --gain
    // -6 multiplies by about 0.501.
    if (options.normalize_dbfs)
        spool = std::make_unique<SampleSpool>(channels);
    else
        delivery.set_gain(std::pow(10.0, options.gain_db / 20.0));

    SilenceWatch silence(plugin, plan, input != nullptr);
    ProgressBar progress(plan.total_frames, options.sample_rate, !options.quiet);
    const auto started = std::chrono::steady_clock::now();
    BlockSource source;
    if (input) source = [&](float* const* inputs, int frames) { input->read(inputs, frames); };
    const RenderCounts counts = render(
        plugin, plan, source,
        [&](const ParameterChange& change) {
            // The order matters: the setting is applied first, then the watch reads the plug-in's
            // new value.
            const std::string held = apply_setting(plugin, change.index, change.setting);
            if (!change.setting.quiet) note(options, held);
            silence.changed(change.index);
        },
        [&](const std::vector<const float*>& block, int frames) {
            if (!spool) {
                delivery.deliver(block, frames);
                return;
            }
            spool->write(block, frames);
            // The peak is taken before any gain. Non-finite samples are skipped, since a single
            // infinity would push the gain to minus infinity dB.
            for (const float* samples : block)
                for (int i = 0; i < frames; ++i)
                    if (std::isfinite(samples[i])) raw_peak = std::max(raw_peak, std::fabs(static_cast<double>(samples[i])));
        },
        [&](std::int64_t done) { progress.update(done); });

    double gain_db = options.gain_db;
    if (spool) {
        if (raw_peak > 0.0) {
            // A raw peak of 0.5 is about -6.02 dBFS, so --normalize -1 gives a gain of 5.02 dB, a
            // factor of 1.78, and a new peak of 0.891. A peak of 0 would make the gain infinite,
            // which is why silence is handled apart.
            gain_db = *options.normalize_dbfs - 20.0 * std::log10(raw_peak);
            delivery.set_gain(std::pow(10.0, gain_db / 20.0));
        } else {
            note(options, "nothing to normalize: the render is silent");
        }
        spool->rewind();
        std::vector<std::vector<float>> block;
        std::vector<const float*> pointers;
        // A read of 0 frames ends the loop. The pointers are collected anew for each block,
        // because a read may have resized the vectors they point into.
        while (const int frames = spool->read(block, options.block_size)) {
            pointers.clear();
            for (const auto& channel : block) pointers.push_back(channel.data());
            delivery.deliver(pointers, frames);
        }
    }
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.finish();

    const SignalStats& stats = delivery.stats();
    RenderSummary summary;
    summary.plugin_name = plugin.name();
    summary.plugin_format = plugin.format();
    summary.plugin_location = plugin.location();
    summary.sample_rate = options.sample_rate;
    summary.seconds = static_cast<double>(plan.total_frames) / options.sample_rate;
    summary.counts = counts;
    if (input) summary.input_path = options.input_path;
    for (int c = 0; c < channels; ++c) {
        summary.channel_names.push_back(SignalStats::channel_name(c, channels));
        summary.peaks.push_back(stats.peak(c));
        summary.rms.push_back(stats.rms(c));
    }
    summary.non_finite = stats.non_finite();
    summary.integrated_lufs = delivery.loudness().integrated_lufs();
    summary.true_peak = delivery.loudness().true_peak();
    summary.gain_db = gain_db;
    summary.silent = stats.silent();
    summary.took_seconds = taken;
    if (outputs.sound) {
        summary.output_path = options.output_path;
        summary.output_format = outputs.sound->format().description();
        summary.zeroed = outputs.sound->zeroed();
        summary.clipped = outputs.sound->clipped();
    }
    if (outputs.picture) summary.picture_path = options.plot_path;
    if (outputs.preset) summary.preset_path = options.save_preset_path;

    // Everything is complete before the first file is put in place.
    if (outputs.preset) outputs.preset->commit();
    if (outputs.picture) {
        PlotText text;
        text.title = plugin.name() + (options.output_path.empty() ? "" : "  -  " + options.output_path);
        text.subtitle = std::to_string(options.sample_rate) + " Hz, " + seconds_text(summary.seconds);
        for (int c = 0; c < channels; ++c)
            text.subtitle += "; " + summary.channel_names[static_cast<size_t>(c)] + " peak " +
                             dbfs_text(summary.peaks[static_cast<size_t>(c)]) + ", RMS " +
                             dbfs_text(summary.rms[static_cast<size_t>(c)]);
        text.sample_rate = options.sample_rate;
        text.seconds = summary.seconds;
        // Both pointers can be dereferenced because Delivery was asked for picture data under the
        // same condition that leads here.
        write_plot(*outputs.picture, text, *delivery.waveform(), *delivery.spectrum());
    }
    if (outputs.sound) outputs.sound->commit();

    // Printed after the commits, so one that throws leaves no summary claiming success. --json
    // prints even with --quiet, which silences just the text form.
    if (options.json)
        print_summary_json(summary, outputs.report);
    else if (!options.quiet)
        print_summary_text(summary, outputs.report);
    if (summary.non_finite > 0)
        warning("the plug-in produced " + std::to_string(summary.non_finite) + " non-finite samples" +
                (summary.zeroed > 0 ? ", written as 0 in the " + summary.output_format + " file" : std::string()));
    if (summary.clipped > 0)
        warning(std::to_string(summary.clipped) + " samples beyond full scale were clipped in the " +
                summary.output_format + " file (lower the level with --gain or --normalize, or write float samples)");
    if (summary.silent) {
        const std::string hint = silence.hint();
        note(options, "the render is silent" + (hint.empty() ? std::string() : ": " + hint));
    }
}

int run(int argc, char** argv)
{
    clean_up_on_fatal_signals();
    const Options options = parse_options(argc, argv);
    if (options.help) {
        std::fputs(usage_text(), stdout);
        return exit_ok;
    }
    if (options.version) {
        std::printf("orvek-render %s\n", ORVEK_HOST_VERSION);
        return exit_ok;
    }
    const bool renders = !options.output_path.empty() || !options.plot_path.empty();
    if (!renders && !options.list && options.save_preset_path.empty())
        throw usage_error("nothing to do: name an output file (for example out.wav), --plot FILE.png, "
                          "--save-preset FILE or --list (orvek-render --help lists the options)");
    SoundFormat format;
    if (!options.output_path.empty())
        format = choose_sound_format(options.output_path, options.container, options.format);

    std::unique_ptr<InputSound> input;
    if (!options.input_path.empty()) input = std::make_unique<InputSound>(options.input_path);
    std::unique_ptr<Plugin> plugin =
        open_plugin({options.module_path, options.lv2_plugin, options.clap_plugin}, options.sample_rate,
                    options.block_size);
    // Needs the plug-in's channel count, yet comes before the outputs are opened, so a sound that
    // does not fit stops the run before any of them is made.
    if (input) input->check_fits(plugin->input_channels(), options.sample_rate);
    Outputs outputs = open_outputs(options, format, plugin->output_channels());
    set_up_plugin(*plugin, options);
    // Built even when nothing is rendered, so a bad automation or MIDI file also fails a --list
    // run.
    RenderPlan plan = make_plan(*plugin, options, input.get());

    // The bytes are taken after the --set options and before the render, so timed changes are not
    // in the saved preset. With a render to follow, the commit waits for render_outputs.
    if (outputs.preset) {
        const std::vector<unsigned char> bytes =
            plugin->labelled_preset_bytes(preset_label(options.save_preset_path, *plugin));
        outputs.preset->write_all(bytes.data(), bytes.size());
        if (!renders) {
            outputs.preset->commit();
            if (!options.quiet) std::fprintf(outputs.report, "preset: %s\n", options.save_preset_path.c_str());
        }
    }
    if (options.list) print_listing(*plugin, outputs.report);
    if (renders) {
        render_outputs(*plugin, options, plan, input.get(), outputs);
        // The listing came before the render; what the meters read is known now.
        if (options.list) print_meter_readings(*plugin, outputs.report);
    }
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // A HostError brings its own exit status. Standard output is flushed first so that text
    // already printed appears ahead of the error when both go to the same place.
    try {
        return run(argc, argv);
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "orvek-render: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "orvek-render: %s\n", error.what());
        return exit_failure;
    }
}

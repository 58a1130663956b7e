/*
 * Presents a CLAP plug-in to the host as named controls, audio channels, a MIDI input and presets.
 * The constructor finds the file, tries it in a child process, then loads it here and describes
 * its ports and parameters. Parameter changes and MIDI gather in events_; process() delivers them
 * with the next block, while a change made when not processing is flushed at once. queued_ runs
 * parallel to controls_ and holds values the plug-in has not received yet, so that readings
 * reflect them. Values the plug-in sends back arrive in reported_.
 */
#include "clap_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clap_factory_presets.h"
#include "contained_call.h"
#include "host_error.h"
#include "input_file.h"
#include "plugin_location.h"
#include "text.h"

namespace {

constexpr unsigned char status_note_off = 0x80;
constexpr unsigned char status_note_on = 0x90;

std::string text_of(const char* text) { return text ? text : ""; }

std::string fixed_text(const char* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

// The tolerance is a thousandth of the value asked, but at least 0.001: 2000 against 2001.5 passes
// (limit 2), while 0.5 against 0.502 differs (limit 0.001).
bool differs_noticeably(double asked, double held)
{
    return std::fabs(asked - held) > 1e-3 * std::fmax(1.0, std::fabs(asked));
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string dialect_text(uint32_t dialects)
{
    static const struct {
        uint32_t bit;
        const char* name;
    } known[] = {{CLAP_NOTE_DIALECT_CLAP, "CLAP"},
                 {CLAP_NOTE_DIALECT_MIDI, "MIDI"},
                 {CLAP_NOTE_DIALECT_MIDI_MPE, "MIDI MPE"},
                 {CLAP_NOTE_DIALECT_MIDI2, "MIDI 2"}};
    std::vector<std::string> names;
    for (const auto& dialect : known)
        if (dialects & dialect.bit) names.push_back(dialect.name);
    return names.empty() ? "none" : joined(names, ", ");
}

// The file that holds the plug-in a choice names, searched in the CLAP
// folders; each file is looked into in a child process, and one that fails
// or crashes there is passed over. An id found is taken from the first file
// that has it; a name or the last part of an id must name one plug-in.
std::string find_clap_file(const std::string& choice)
{
    const std::vector<ClapFolder> folders = clap_search_folders();
    std::vector<std::string> searched;
    std::vector<std::pair<std::string, std::string>> loose;  // file, id
    for (const ClapFolder& folder : folders) {
        searched.push_back(folder.path);
        for (const std::string& file : clap_files(folder)) {
            std::string answer;
            try {
                answer = run_contained(
                    [&] {
                        const ClapModule module(file);
                        // The answer comes back from the child as text, one line for each match:
                        // the digit 2 or 1 followed by the id, such as "1org.example.synth".
                        std::string found;
                        for (const clap_plugin_descriptor_t* descriptor : module.descriptors())
                            if (const int match = clap_choice_match(*descriptor, choice))
                                found += std::to_string(match) + descriptor->id + "\n";
                        return found;
                    },
                    "the CLAP file " + quoted(file), "while searched");
            } catch (const HostError&) {
                continue;
            }
            for (size_t start = 0; start < answer.size();) {
                const size_t end = answer.find('\n', start);
                // Skips the leading digit and stops before the line break: for a first line
                // "1a.b", start is 0, end is 4 and the id is the 3 characters from position 1.
                const std::string id = answer.substr(start + 1, end - start - 1);
                if (answer[start] == '2') return file;
                // The same id in several files counts once, for the first file, so a second copy
                // does not make the choice ambiguous.
                const bool known = std::any_of(loose.begin(), loose.end(), [&](const auto& l) { return l.second == id; });
                if (!known) loose.emplace_back(file, id);
                start = end + 1;
            }
        }
    }
    if (loose.size() == 1) return loose.front().first;
    if (loose.empty())
        throw HostError("no CLAP plug-in " + quoted(choice) + " in the CLAP folders (" + joined(searched, ", ") + ")");
    std::vector<std::string> ids;
    for (const auto& entry : loose) ids.push_back(entry.second);
    throw usage_error("CLAP plug-in " + quoted(choice) + " is ambiguous: it matches " + joined(ids, ", ") +
                      "; give the id");
}

}  // namespace

ClapPlugin::ClapPlugin(const ClapChoice& choice, int sample_rate, int block_size)
    : sample_rate_(sample_rate), block_size_(block_size)
{
    const std::string path = choice.file.empty() ? find_clap_file(choice.plugin) : choice.file;
    // The trial loads, initialises and destroys the plug-in in a child process, so that a crash
    // there becomes an error here. Only the id comes back; the module and the instance are then
    // made afresh in this process.
    const std::string id = run_contained(
        [&] {
            const ClapModule probe(path);
            const clap_plugin_descriptor_t& descriptor = probe.choose(choice.plugin);
            const ClapHostedInstance instance(probe, descriptor);
            return std::string(descriptor.id);
        },
        "the CLAP file " + quoted(path), "while loading");
    module_ = std::make_unique<ClapModule>(path);
    // Choosing by the full id is an exact match, so the plug-in that was tried is the one made.
    // The instance refers to a descriptor of module_, which must therefore outlive it.
    instance_ = std::make_unique<ClapHostedInstance>(*module_, module_->choose(id));
    describe();
}

int ClapPlugin::channel_total(const std::vector<Port>& ports)
{
    int total = 0;
    for (const Port& port : ports) total += static_cast<int>(port.channels);
    return total;
}

// Without the audio-ports extension there are no ports and so no channels. A port the plug-in
// fails to describe is an error and is not skipped, because the channels of later ports are
// counted from the earlier ones.
std::vector<ClapPlugin::Port> ClapPlugin::ports(bool is_input) const
{
    std::vector<Port> found;
    const clap_plugin_audio_ports_t* audio = instance_->audio_ports();
    if (!audio) return found;
    const uint32_t count = audio->count(&instance_->plugin(), is_input);
    for (uint32_t i = 0; i < count; ++i) {
        clap_audio_port_info_t info{};
        if (!audio->get(&instance_->plugin(), i, is_input, &info))
            throw HostError("the CLAP plug-in " + quoted(instance_->descriptor().id) + " does not describe its " +
                            (is_input ? "input" : "output") + " port " + std::to_string(i));
        found.push_back({fixed_text(info.name, sizeof info.name), info.channel_count,
                         (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0});
    }
    return found;
}

// Fills the port lists, the note input and controls_ in the plug-in's own order. Other methods
// find a control by its place in controls_, so the vector must not change after this.
void ClapPlugin::describe()
{
    inputs_ = ports(true);
    outputs_ = ports(false);
    if (const clap_plugin_note_ports_t* notes = instance_->note_ports();
        notes && notes->count(&instance_->plugin(), true) > 0) {
        clap_note_port_info_t info{};
        // Only the first note port is looked at. MIDI is used when the port takes both MIDI and
        // CLAP notes; when it takes neither, note_input_ is not set and queue_midi() drops its
        // messages.
        if (notes->get(&instance_->plugin(), 0, true, &info) &&
            (info.supported_dialects & (CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_CLAP)))
            note_input_ = NoteInput{(info.supported_dialects & CLAP_NOTE_DIALECT_MIDI) != 0};
    }

    const clap_plugin_params_t* params = instance_->params();
    const uint32_t count = params ? params->count(&instance_->plugin()) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info{};
        if (!params->get_info(&instance_->plugin(), i, &info))
            throw HostError("the CLAP plug-in " + quoted(instance_->descriptor().id) +
                            " does not describe its parameter " + std::to_string(i));
        Control control{};
        control.id = info.id;
        control.cookie = info.cookie;
        control.stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
        ControlDescription& d = control.description;
        d.name = fixed_text(info.name, sizeof info.name);
        d.minimum = info.min_value;
        d.maximum = info.max_value;
        // CLAP tells whole steps only: a parameter that is not stepped is
        // continuous to a host.
        d.step = control.stepped ? 1.0 : 0.0;
        d.initial = info.default_value;
        // The first test that fits decides, so a read-only parameter is a meter even if it is also
        // an enum. A stepped range of 0 to 1 is a switch, while 0 to 4 keeps the kind the
        // description started with.
        if (info.flags & CLAP_PARAM_IS_READONLY)
            d.kind = ControlKind::meter;
        else if (info.flags & CLAP_PARAM_IS_ENUM)
            d.kind = ControlKind::list;
        else if (control.stepped && info.max_value - info.min_value == 1.0)
            d.kind = ControlKind::switch_;
        controls_.push_back(control);
        reported_.keep(info.id);
    }
    // One empty slot for each control, at the same index; value() and send() rely on the two
    // vectors having equal length.
    queued_.assign(controls_.size(), std::nullopt);
}

std::string ClapPlugin::name() { return text_of(instance_->descriptor().name); }

std::vector<std::pair<std::string, std::string>> ClapPlugin::facts()
{
    const clap_plugin_descriptor_t& descriptor = instance_->descriptor();
    const clap_version_t version = descriptor.clap_version;
    std::vector<std::pair<std::string, std::string>> facts = {
        {"id", text_of(descriptor.id)},
        {"vendor", text_of(descriptor.vendor)},
        {"version", text_of(descriptor.version)},
    };
    if (descriptor.description && *descriptor.description) facts.push_back({"description", descriptor.description});
    facts.push_back({"features", feature_text(descriptor).empty() ? "none" : feature_text(descriptor)});
    facts.push_back({"interface", "CLAP " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                                      std::to_string(version.revision)});
    facts.push_back({"extensions", instance_->extension_names()});
    const auto port_text = [](const std::vector<Port>& ports) {
        std::vector<std::string> texts;
        for (const Port& port : ports)
            texts.push_back(quoted(port.name) + " " + std::to_string(port.channels) +
                            (port.channels == 1 ? " channel" : " channels") + (port.main ? ", main" : ""));
        return texts.empty() ? std::string("none") : joined(texts, "; ");
    };
    facts.push_back({"audio", std::to_string(input_channels()) + " inputs, " + std::to_string(output_channels()) +
                                  " outputs"});
    facts.push_back({"input ports", port_text(inputs_)});
    facts.push_back({"output ports", port_text(outputs_)});
    std::string notes = "none";
    if (const clap_plugin_note_ports_t* ports = instance_->note_ports();
        ports && ports->count(&instance_->plugin(), true) > 0) {
        clap_note_port_info_t info{};
        if (ports->get(&instance_->plugin(), 0, true, &info))
            notes = dialect_text(info.supported_dialects) + " (prefers " + dialect_text(info.preferred_dialect) + ")";
    }
    facts.push_back({"note input", notes});
    if (const clap_plugin_latency_t* latency = instance_->latency())
        facts.push_back({"latency", std::to_string(latency->get(&instance_->plugin())) + " frames"});
    if (instance_->state()) facts.push_back({"state", std::to_string(preset_bytes().size()) + " bytes"});
    return facts;
}

// A value still queued comes first, since the plug-in would answer with the old one. A meter then
// prefers what the plug-in last reported through its events, and only after that is the plug-in
// asked.
double ClapPlugin::value(const Control& control)
{
    // The index is worked out from the address, so control must be an element of controls_ and not
    // a copy.
    const size_t index = static_cast<size_t>(&control - controls_.data());
    if (queued_[index]) return *queued_[index];
    if (control.description.kind == ControlKind::meter)
        if (const std::optional<double> reported = reported_.reported(control.id)) return *reported;
    double held = 0.0;
    if (!instance_->params()->get_value(&instance_->plugin(), control.id, &held))
        throw HostError("the CLAP plug-in does not give the value of " + quoted(control.description.name));
    return held;
}

std::string ClapPlugin::value_text(const Control& control, double value)
{
    char text[256] = {};
    if (instance_->params()->value_to_text(&instance_->plugin(), control.id, value, text, sizeof text)) {
        // Ends the text within the buffer even if the plug-in filled it to the last byte.
        text[sizeof text - 1] = '\0';
        return text;
    }
    return number_text(value);
}

std::string ClapPlugin::display(int index)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    return value_text(c, value(c));
}

// Maps the range linearly onto 0 to 1, so 3 in a range of 0 to 10 gives 0.3. A range of no width
// gives 0, which avoids a division by zero.
double ClapPlugin::normalised(int index)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    const double low = *c.description.minimum, high = *c.description.maximum;
    return high == low ? 0.0 : (value(c) - low) / (high - low);
}

void ClapPlugin::set_normalised(int index, double value)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    const double low = *c.description.minimum, high = *c.description.maximum;
    // For a range of 0 to 10, 0.26 gives 2.6, and a stepped control rounds that to 3. Values
    // outside 0 to 1 land on the nearer end.
    double plain = low + std::clamp(value, 0.0, 1.0) * (high - low);
    if (c.stepped) plain = std::round(plain);
    send(c, plain);
}

std::optional<std::string> ClapPlugin::set_text(int index, const std::string& text)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    double value = 0.0;
    if (!instance_->params()->text_to_value(&instance_->plugin(), c.id, text.c_str(), &value) || !std::isfinite(value))
        throw HostError("parameter " + quoted(c.description.name) + " does not accept " + quoted(text));
    // The plug-in's own conversion decides the value; the host keeps it in
    // the range, as CLAP asks of every value sent.
    send(c, std::clamp(value, *c.description.minimum, *c.description.maximum));
    // The text shown is returned only when both sides are numbers and clearly differ: if 500 is
    // typed and the plug-in shows 100, they are 400 apart against a limit of 0.5. Nothing is
    // returned when the value was taken as asked or the two cannot be compared.
    const std::optional<double> asked = parse_number(text);
    const std::string shown = display(index);
    const std::optional<double> shown_number = leading_number(shown);
    if (asked && shown_number && differs_noticeably(*asked, *shown_number)) return shown;
    return std::nullopt;
}

// While processing, the event waits in events_ for the next block and the value is noted in
// queued_ for value() to find. Otherwise it is flushed at once, and the plug-in itself holds the
// value from then on.
void ClapPlugin::send(const Control& control, double value)
{
    events_.param_value(control.id, control.cookie, value);
    if (instance_->processing()) {
        queued_[static_cast<size_t>(&control - controls_.data())] = value;
        return;
    }
    flush_queued();
}

// Hands over everything in events_, queued MIDI included, through the params extension; without
// that extension the events are discarded. CLAP forbids a flush during process(), and both callers
// come here only when the instance is not processing.
void ClapPlugin::flush_queued()
{
    if (instance_->params()) instance_->params()->flush(&instance_->plugin(), events_.list(), reported_.list());
    events_.clear();
    std::fill(queued_.begin(), queued_.end(), std::nullopt);
}

std::vector<unsigned char> ClapPlugin::preset_bytes()
{
    const clap_plugin_state_t* state = instance_->state();
    if (!state) throw HostError("the CLAP plug-in " + quoted(instance_->descriptor().id) + " keeps no state to save");
    std::vector<unsigned char> bytes;
    clap_ostream_t stream{};
    stream.ctx = &bytes;
    // [main-thread] never while processing
    stream.write = [](const clap_ostream_t* out, const void* buffer, uint64_t size) -> int64_t {
        // Each call appends, so the plug-in may write its state in pieces. -1 tells it that the
        // write failed; otherwise the whole size is reported as taken.
        if (!buffer && size > 0) return -1;
        auto* kept = static_cast<std::vector<unsigned char>*>(out->ctx);
        const auto* from = static_cast<const unsigned char*>(buffer);
        kept->insert(kept->end(), from, from + size);
        return static_cast<int64_t>(size);
    };
    if (!state->save(&instance_->plugin(), &stream))
        throw HostError("the CLAP plug-in " + quoted(instance_->descriptor().id) + " failed to save its state");
    return bytes;
}

void ClapPlugin::load_state(const std::vector<unsigned char>& bytes, const std::string& failure)
{
    const clap_plugin_state_t* state = instance_->state();
    if (!state) throw HostError(failure + ": the CLAP plug-in keeps no state");
    struct Reader {
        const std::vector<unsigned char>& bytes;
        size_t offset;
    } reader{bytes, 0};
    clap_istream_t stream{};
    stream.ctx = &reader;
    // [main-thread] never while processing
    stream.read = [](const clap_istream_t* in, void* buffer, uint64_t size) -> int64_t {
        if (!buffer && size > 0) return -1;
        auto* from = static_cast<Reader*>(in->ctx);
        // Gives at most what is left, then 0 for the end of the stream: 10 bytes read 8 at a time
        // come as 8, 2 and 0.
        const size_t count = std::min<size_t>(size, from->bytes.size() - from->offset);
        if (count > 0) std::memcpy(buffer, from->bytes.data() + from->offset, count);
        from->offset += count;
        return static_cast<int64_t>(count);
    };
    if (!state->load(&instance_->plugin(), &stream))
        throw HostError(failure + ": the plug-in " + quoted(instance_->descriptor().id) +
                        " refuses it (a state of another plug-in, or damaged)");
    std::fill(queued_.begin(), queued_.end(), std::nullopt);
}

void ClapPlugin::load_preset(const std::string& path)
{
    load_state(read_input_file(path, "cannot load preset"), "cannot load preset " + quoted(path));
}

std::vector<std::string> ClapPlugin::factory_presets()
{
    std::vector<std::string> names;
    for (const ClapFactoryPreset& preset : find_clap_factory_presets(module_->path(), name()))
        names.push_back(preset.name);
    return names;
}

void ClapPlugin::load_factory_preset(const std::string& name)
{
    const std::vector<ClapFactoryPreset> presets = find_clap_factory_presets(module_->path(), this->name());
    // The position comes from a second scan of the same bundles, so both scans have to list the
    // presets in the same order.
    const ClapFactoryPreset& preset = presets[factory_preset_position(factory_presets(), name, this->name())];
    for (const auto& [control_name, value] : preset.values) {
        const auto found = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) {
            return c.description.name == control_name && c.description.kind != ControlKind::meter;
        });
        if (found == controls_.end())
            throw HostError("the factory preset " + quoted(preset.name) + " sets " + quoted(control_name) +
                            ", which the CLAP plug-in has no parameter of");
        send(*found, value);
    }
}

void ClapPlugin::start()
{
    instance_->start(sample_rate_, static_cast<uint32_t>(block_size_));
}

void ClapPlugin::stop()
{
    instance_->stop();
    // What was queued for a block that never came still takes effect.
    if (!events_.empty()) flush_queued();
}

// Messages wait in events_ until the next block takes them, where they count as being at its first
// frame. Without a note input, or for an empty message, nothing is queued.
void ClapPlugin::queue_midi(const std::vector<unsigned char>& bytes)
{
    if (!note_input_ || bytes.empty()) return;
    if (note_input_->midi) {
        if (bytes.front() == 0xF0)
            events_.sysex(bytes);
        else
            events_.midi(bytes.data(), bytes.size());
        return;
    }
    // A plug-in that takes CLAP notes alone gets the notes of the MIDI.
    if (bytes.size() < 3) return;
    const int kind = bytes[0] & 0xF0;
    const auto channel = static_cast<int16_t>(bytes[0] & 0x0F);
    const auto key = static_cast<int16_t>(bytes[1]);
    // In MIDI a note-on with velocity 0 means note-off, so it falls through to the second branch.
    // The bytes 0x91, 60, 100 become a note-on for channel 1, key 60, with velocity 100 / 127,
    // about 0.79; other kinds of message are dropped.
    if (kind == status_note_on && bytes[2] > 0)
        events_.note(CLAP_EVENT_NOTE_ON, channel, key, bytes[2] / 127.0);
    else if (kind == status_note_off || kind == status_note_on)
        events_.note(CLAP_EVENT_NOTE_OFF, channel, key, bytes[2] / 127.0);
}

// Both arrays hold one pointer for each channel, port after port, and need as many as
// channel_total() gives for that side.
void ClapPlugin::process(float* const* inputs, float* const* outputs, int frames)
{
    const auto connect = [](const std::vector<Port>& ports, float* const* channels, std::vector<float*>& pointers,
                            std::vector<clap_audio_buffer_t>& buffers) {
        // The pointers are copied before their address is taken below, as assign() may move the
        // storage. The vectors outlive the call, so later blocks with the same ports reuse their
        // memory.
        pointers.assign(channels, channels + channel_total(ports));
        buffers.assign(ports.size(), clap_audio_buffer_t{});
        size_t first = 0;
        for (size_t p = 0; p < ports.size(); ++p) {
            buffers[p].data32 = pointers.data() + first;
            buffers[p].channel_count = ports[p].channels;
            // With a stereo port followed by a mono one, the first port starts at pointer 0 and
            // the second at pointer 2.
            first += ports[p].channels;
        }
    };
    connect(inputs_, inputs, input_channels_, input_buffers_);
    connect(outputs_, outputs, output_channels_, output_buffers_);

    clap_process_t block{};
    // Advances by the frames of each block, which gives the plug-in a continuous clock. The
    // transport stays null, CLAP's way of saying that none is supplied.
    block.steady_time = steady_time_;
    block.frames_count = static_cast<uint32_t>(frames);
    block.audio_inputs = input_buffers_.data();
    block.audio_inputs_count = static_cast<uint32_t>(input_buffers_.size());
    block.audio_outputs = output_buffers_.data();
    block.audio_outputs_count = static_cast<uint32_t>(output_buffers_.size());
    block.in_events = events_.list();
    block.out_events = reported_.list();
    instance_->process(block);
    steady_time_ += frames;
    // Emptied once the plug-in has read them; left in place, the same events would be played again
    // with the next block.
    events_.clear();
    std::fill(queued_.begin(), queued_.end(), std::nullopt);
    instance_->serve_main_thread_requests();
}

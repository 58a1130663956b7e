/*
 * Turns an LV2 host's calls into calls of one Instrument. create() reads the host's features and
 * maps the needed URIs to numbers once, so that later calls only compare integers. connect() files
 * each buffer under its kind of port, and run() hands on changed controls, opens a block, passes
 * the MIDI events, closes the block and only then writes the output controls. last_control links
 * this to the state calls: it holds what was last handed on, and restore_state() sets the tuning's
 * entry so that the next run() sees no change there.
 */
#include "lv2_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "atomic_cell.h"
#include "lv2_event_reader.h"
#include "lv2_plugin_uri.h"

namespace {

constexpr int default_max_block = 4096;

// The list ends at a null entry, and a null list counts as empty. A feature whose data is null
// looks the same to the caller as an absent one.
const void* feature_data(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// The host's announced largest block (bufsz:maxBlockLength), or 0.
int announced_max_block(const LV2_Options_Option* options, LV2_URID_Map* map)
{
    if (!options) return 0;
    const LV2_URID max_length = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atom_int = map->map(map->handle, LV2_ATOM__Int);
    // The array ends at an entry whose key and value are both zero. A length of another type or
    // size is passed over, and a negative one becomes 0, which create() treats as not announced.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == max_length && o->type == atom_int && o->size == sizeof(int32_t) && o->value)
            return std::max(*static_cast<const int32_t*>(o->value), 0);
    return 0;
}

}  // namespace

Lv2Instance* Lv2Instance::create(double rate, const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(feature_data(features, LV2_URID__map)));
    // A map feature without its function counts as no map at all, so the calls below need no
    // further check.
    if (map && !map->map) map = nullptr;
    if (!map && Instrument::declares_voices()) return nullptr;  // notes come as MIDI atoms
    // Without a map these stay 0, and connect() then refuses the MIDI port because urid.sequence
    // is 0.
    Urids urids;
    int announced = 0;
    if (map) {
        const auto mapped = [map](const std::string& uri) { return map->map(map->handle, uri.c_str()); };
        urids.midi_event = mapped(LV2_MIDI__MidiEvent);
        urids.sequence = mapped(LV2_ATOM__Sequence);
        urids.atom_string = mapped(LV2_ATOM__String);
        urids.atom_float = mapped(LV2_ATOM__Float);
        urids.tuning_name = mapped(std::string(lv2_plugin_uri()) + "#tuning_name");
        urids.tuning_port = mapped(std::string(lv2_plugin_uri()) + "#tuning_port");
        announced = announced_max_block(
            static_cast<const LV2_Options_Option*>(feature_data(features, LV2_OPTIONS__options)), map);
    }
    return new Lv2Instance(rate, urids, announced > 0 ? announced : default_max_block);
}

// Members are initialised in the class's declaration order: layout questions the finished
// instrument and the vectors take their sizes from layout, so those two must stay declared before
// them. The vectors get their full size here, and run() only overwrites elements.
Lv2Instance::Lv2Instance(double rate, const Urids& urids, int max_block_frames)
    : instrument(rate),
      layout(instrument),
      urid(urids),
      sample_rate(rate),
      max_block(static_cast<uint32_t>(max_block_frames)),
      control_ports(layout.controls, nullptr),
      last_control(layout.controls),
      input_ports(layout.audio_inputs, nullptr),
      output_ports(layout.audio_outputs, nullptr),
      inputs(layout.audio_inputs, nullptr),
      outputs(layout.audio_outputs, nullptr)
{
    // A port left at its default asks for nothing: an initial value off its
    // control's steps stays as the generator declares it.
    for (uint32_t p = 0; p < layout.controls; ++p) last_control[p] = layout.control_ports[p].init;
}

void Lv2Instance::connect(uint32_t port, void* buffer)
{
    // Subtracting a group's first index turns the port number into a channel: with
    // first_audio_output 7, port 8 is output 1. A null buffer is stored like any other and marks
    // the port unconnected.
    if (port < layout.controls)
        control_ports[port] = static_cast<float*>(buffer);
    else if (port >= layout.first_audio_input && port < layout.first_audio_input + layout.audio_inputs)
        input_ports[port - layout.first_audio_input] = static_cast<float*>(buffer);
    else if (port >= layout.first_audio_output && port < layout.first_audio_output + layout.audio_outputs)
        output_ports[port - layout.first_audio_output] = static_cast<float*>(buffer);
    else if (layout.has_midi_input && port == layout.midi_input && urid.sequence != 0)
        midi_port = static_cast<const LV2_Atom_Sequence*>(buffer);
}

void Lv2Instance::activate()
{
    instrument.activate(sample_rate, max_block);
}

void Lv2Instance::deactivate()
{
    instrument.deactivate();
}

void Lv2Instance::read_controls()
{
    for (uint32_t p = 0; p < layout.controls; ++p) {
        if (!control_ports[p] || layout.control_ports[p].output) continue;
        // Comparing with the last value handed on, not with the instrument's own, lets a tuning
        // chosen by name in restore_state() stand until the host really moves the port.
        const float value = *control_ports[p];
        // A value that is not a number leaves the last good one in place.
        if (!std::isfinite(value) || value == last_control[p]) continue;
        store_cell(last_control[p], value);
        instrument.set_value(static_cast<int>(p), value);
    }
}

void Lv2Instance::write_output_controls()
{
    for (uint32_t p = 0; p < layout.controls; ++p)
        if (control_ports[p] && layout.control_ports[p].output)
            *control_ports[p] = instrument.value(static_cast<int>(p));
}

void Lv2Instance::run(uint32_t n)
{
    if (n == 0) return;
    read_controls();
    // The instrument gets copies of the pointers, so the host's connections in input_ports and
    // output_ports survive whatever is done to the lists during the block.
    for (size_t c = 0; c < input_ports.size(); ++c) inputs[c] = input_ports[c];
    for (size_t c = 0; c < output_ports.size(); ++c) outputs[c] = output_ports[c];
    // The instrument counts frames in an int, so a larger n is capped rather than turned negative.
    const int frames = static_cast<int>(std::min<uint32_t>(n, INT32_MAX));
    instrument.begin_block(frames, inputs.data(), outputs.data());
    if (midi_port) {
        for_each_sequence_event(midi_port, urid.sequence,
                                [&](int64_t time, uint32_t type, const uint8_t* body, uint32_t size) {
                                    // The size test must come before body[0] is read below.
                                    if (type != urid.midi_event || size == 0) return;
                                    // A time outside the block moves to its nearer end: with n =
                                    // 64, -3 becomes 0 and 100 becomes 64.
                                    const auto frame = static_cast<uint32_t>(
                                        std::clamp<int64_t>(time, 0, static_cast<int64_t>(n)));
                                    // A system exclusive message goes on with its whole length, up
                                    // to 2^30 bytes; any other message is cut to 3 bytes, the
                                    // longest a MIDI channel message can be.
                                    if (body[0] == 0xF0)
                                        instrument.block_event(BlockEvent::sysex_message(
                                            frame, body, static_cast<int32_t>(std::min<uint32_t>(size, 1u << 30))));
                                    else
                                        instrument.block_event(
                                            BlockEvent::midi_message(frame, body, static_cast<int>(std::min(size, 3u))));
                                });
    }
    instrument.end_block();
    write_output_controls();
}

LV2_State_Status Lv2Instance::save_state(LV2_State_Store_Function store, LV2_State_Handle handle) const
{
    const std::string name = instrument.tuning_name();
    if (layout.tuning < 0 || name.empty()) return LV2_STATE_SUCCESS;  // the port alone tells
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The terminating zero is stored too, as restore_state() rejects a name that does not end in
    // one.
    LV2_State_Status status = store(handle, urid.tuning_name, name.c_str(), name.size() + 1, urid.atom_string, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    // This is the value last handed on, not the port buffer's present content, which the host may
    // have changed since the last run().
    const float port = load_cell(last_control[static_cast<size_t>(layout.tuning)]);
    return store(handle, urid.tuning_port, &port, sizeof port, urid.atom_float, flags);
}

LV2_State_Status Lv2Instance::restore_state(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (layout.tuning < 0) return LV2_STATE_SUCCESS;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* name = static_cast<const char*>(retrieve(handle, urid.tuning_name, &size, &type, &flags));
    // A missing or malformed name is not an error, since the port can still select. The size is
    // tested before name[size - 1], and the final zero keeps the string within the stored bytes.
    if (!name || type != urid.atom_string || size == 0 || name[size - 1] != '\0') return LV2_STATE_SUCCESS;
    if (!instrument.select_tuning_named(name)) return LV2_STATE_SUCCESS;  // the port's number selects
    // The port value saved beside the name, as the host restores it, keeps
    // the selection; another one moves it.
    const void* port = retrieve(handle, urid.tuning_port, &size, &type, &flags);
    if (port && type == urid.atom_float && size == sizeof(float)) {
        float value;
        std::memcpy(&value, port, sizeof value);
        // Say the file was number 3 when saved and is number 5 now. The name selects 5, while the
        // host puts 3 back in the port; with 3 recorded here, read_controls() sees no change. Were
        // the entry still 0, it would hand on 3 and select another tuning.
        store_cell(last_control[static_cast<size_t>(layout.tuning)], value);
    }
    return LV2_STATE_SUCCESS;
}

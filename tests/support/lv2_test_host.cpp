/*
 * Acts as an LV2 host for one plug-in, using lilv to find, instantiate and run it. The constructor
 * connects the control and event ports once, to memory this object owns, while the audio ports are
 * connected afresh at each run. Events queue up in a shared sequence buffer: midi and
 * raw_event_bytes append to it, and run writes its header, processes the block and empties it.
 * Callers therefore send a block's events before the run that should play them.
 */
#include "lv2_test_host.h"

#include <cstring>
#include <stdexcept>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

namespace {

constexpr size_t sequence_capacity = 1 << 16;  // bytes

}  // namespace

// Ids count up from 1 in order of first request, because LV2 reserves 0 for "no id". A repeated
// URI gets its earlier id, so host and plug-in agree on the types they exchange.
LV2_URID Lv2TestHost::map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = *static_cast<std::map<std::string, LV2_URID>*>(handle);
    const auto found = uris.find(uri);
    if (found != uris.end()) return found->second;
    const auto id = static_cast<LV2_URID>(uris.size() + 1);
    uris.emplace(uri, id);
    return id;
}

LV2_URID Lv2TestHost::map(const char* uri) { return map_uri(&uris, uri); }

// The buffer is made of 64-bit words (65536 / 8 = 8192) to give atoms their 8-byte alignment.
// Construction stops early if the plug-in is not found or cannot be instantiated.
Lv2TestHost::Lv2TestHost(const std::string& bundle_dir, const std::string& uri, double rate, int max_block)
    : sequence(sequence_capacity / sizeof(uint64_t)), max_block_value(max_block)
{
    world = lilv_world_new();
    // A bundle URI names a directory and must end in a slash. bundle_dir must not be empty, as
    // back() needs a character.
    const std::string bundle_uri = "file://" + bundle_dir + (bundle_dir.back() == '/' ? "" : "/");
    LilvNode* bundle = lilv_new_uri(world, bundle_uri.c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);

    LilvNode* plugin_uri = lilv_new_uri(world, uri.c_str());
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), plugin_uri);
    lilv_node_free(plugin_uri);
    if (!plugin) return;

    urid_map.handle = &uris;
    urid_map.map = map_uri;
    sequence_type = map(LV2_ATOM__Sequence);
    midi_event_type = map(LV2_MIDI__MidiEvent);
    // The option list ends with a zeroed entry and the feature list with a null pointer.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), map(LV2_ATOM__Int),
         &max_block_value},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature map_feature = {LV2_URID__map, &urid_map};
    const LV2_Feature options_feature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&map_feature, &options_feature, nullptr};
    instance = lilv_plugin_instantiate(plugin, rate, features);
    if (!instance) return;

    ports = lilv_plugin_get_num_ports(plugin);
    // Sized before the ports are connected, because the plug-in keeps pointers to the elements;
    // resizing later would leave them dangling.
    control_values.assign(ports, 0.0f);
    defaults.assign(ports, 0.0f);
    std::vector<float> minimum(ports), maximum(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    LilvNode* control_class = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atom_class = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* audio_class = lilv_new_uri(world, LV2_CORE__AudioPort);
    // The first audio port found becomes left and a later one right. Their buffers belong to the
    // caller of run, so they are not connected here.
    bool first_audio = true;
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, control_class)) {
            ++controls;
            control_values[p] = defaults[p];
            lilv_instance_connect_port(instance, p, &control_values[p]);
        } else if (lilv_port_is_a(plugin, port, atom_class)) {
            midi_port = p;
        } else if (lilv_port_is_a(plugin, port, audio_class)) {
            (first_audio ? left_port : right_port) = p;
            first_audio = false;
        }
    }
    lilv_node_free(control_class);
    lilv_node_free(atom_class);
    lilv_node_free(audio_class);
    lilv_instance_connect_port(instance, midi_port, sequence.data());
    lilv_instance_activate(instance);
}

Lv2TestHost::~Lv2TestHost()
{
    // The instance goes before the world that its plug-in data belongs to.
    if (instance) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_world_free(world);
}

// Returns -1 for an unknown symbol.
int Lv2TestHost::port(const std::string& symbol) const
{
    LilvNode* name = lilv_new_string(world, symbol.c_str());
    const LilvPort* found = lilv_plugin_get_port_by_symbol(plugin, name);
    lilv_node_free(name);
    return found ? static_cast<int>(lilv_port_get_index(plugin, found)) : -1;
}

// For an audio port the flag matters as well as the null connection, since run would otherwise
// connect a buffer again.
void Lv2TestHost::disconnect(uint32_t port)
{
    if (port == left_port) left_detached = true;
    if (port == right_port) right_detached = true;
    lilv_instance_connect_port(instance, port, nullptr);
}

// Records stay in call order, and LV2 expects a sequence sorted by time, so send events by
// ascending frame.
void Lv2TestHost::midi(int64_t frame, std::vector<unsigned char> bytes)
{
    LV2_Atom_Event event{};
    event.time.frames = frame;
    event.body.size = static_cast<uint32_t>(bytes.size());
    event.body.type = midi_event_type;
    std::vector<unsigned char> record(sizeof event);
    std::memcpy(record.data(), &event, sizeof event);
    record.insert(record.end(), bytes.begin(), bytes.end());
    // Pads the record to a multiple of 8, where the next event must start: 16 header bytes and a
    // 3-byte message make 19, padded to 24. The body size stays 3.
    record.resize((record.size() + 7) & ~size_t{7}, 0);
    raw_event_bytes(record);
}

// Copies the bytes as given, without padding or checking them as events. The space for the
// sequence header is left for run to fill, and a full buffer throws before anything is written.
void Lv2TestHost::raw_event_bytes(const std::vector<unsigned char>& bytes)
{
    const size_t header = sizeof(LV2_Atom_Sequence);
    if (header + sequence_used + bytes.size() > sequence_capacity) throw std::length_error("sequence full");
    std::memcpy(reinterpret_cast<unsigned char*>(sequence.data()) + header + sequence_used, bytes.data(),
                bytes.size());
    sequence_used += bytes.size();
}

void Lv2TestHost::run(uint32_t n, std::vector<float>& left, std::vector<float>& right)
{
    left.assign(n, 0.0f);
    right.assign(n, 0.0f);
    // assign may have moved the vectors' storage, so the ports are pointed at it again on each
    // run.
    if (!left_detached) lilv_instance_connect_port(instance, left_port, left.data());
    if (!right_detached) lilv_instance_connect_port(instance, right_port, right.data());
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    header->atom.type = sequence_type;
    // An atom's size leaves out its own 8-byte header: one padded 24-byte event gives 8 + 24 = 32.
    header->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sequence_used);
    // Unit 0 means that time stamps count frames.
    header->body.unit = 0;
    header->body.pad = 0;
    lilv_instance_run(instance, n);
    // Empties the queue, so that events are delivered to one run only.
    sequence_used = 0;
}

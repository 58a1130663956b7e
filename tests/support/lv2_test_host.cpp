/*
 * Hosts one LV2 plug-in through lilv: it loads the bundle, connects the ports and runs the plug-in
 * block by block. The constructor returns early when the plug-in is not found or does not
 * instantiate, so callers must check that before they use the rest. Each control port stays
 * connected to its cell in one vector, where the plug-in reads its value, while audio ports are
 * connected again for a run. Events collect in one buffer between runs, and a run delivers and
 * then empties it. Saved state passes through callbacks that read and write the same control
 * cells.
 */
#include "lv2_test_host.h"

#include <cstring>
#include <stdexcept>

#include <lilv/lilv.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

namespace {

// The sequence header counts towards this. The buffer is allocated as 65536 / 8 = 8192 elements.
constexpr size_t sequence_capacity = 1 << 16;  // bytes

}  // namespace

LV2_URID Lv2TestHost::map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = *static_cast<std::map<std::string, LV2_URID>*>(handle);
    const auto found = uris.find(uri);
    if (found != uris.end()) return found->second;
    // LV2 keeps 0 for no mapping, so the first URI gets 1 and the nth new one gets n. This relies
    // on no entry being removed.
    const auto id = static_cast<LV2_URID>(uris.size() + 1);
    uris.emplace(uri, id);
    return id;
}

const char* Lv2TestHost::unmap_uri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    // The map is keyed by URI, so the way back is a search. The pointer returned is to the map's
    // own key, which stays in place when others are added.
    for (const auto& [uri, id] : *static_cast<std::map<std::string, LV2_URID>*>(handle))
        if (id == urid) return uri.c_str();
    return nullptr;
}

LV2_URID Lv2TestHost::map(const char* uri) { return map_uri(&uris, uri); }

Lv2TestHost::Lv2TestHost(const std::string& bundle_dir, const std::string& uri, double rate, int max_block,
                         Lv2HostFeatures offered)
    : sequence(sequence_capacity / sizeof(uint64_t)), max_block_value(max_block)
{
    world = lilv_world_new();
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
    urid_unmap.handle = &uris;
    urid_unmap.unmap = unmap_uri;
    sequence_type = map(LV2_ATOM__Sequence);
    midi_event_type = map(LV2_MIDI__MidiEvent);
    // The option and feature arrays are local and end with the constructor, but the block length
    // and the URID map they point to are members and outlive it. The zeroed entry ends the
    // options.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), map(LV2_ATOM__Int),
         &max_block_value},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature map_feature = {LV2_URID__map, &urid_map};
    const LV2_Feature options_feature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature bounded_feature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    std::vector<const LV2_Feature*> features;
    if (offered.urid_map) features.push_back(&map_feature);
    if (offered.options) features.push_back(&options_feature);
    if (offered.bounded_block_length) features.push_back(&bounded_feature);
    // LV2 marks the end of the features with a null pointer.
    features.push_back(nullptr);
    instance = lilv_plugin_instantiate(plugin, rate, features.data());
    if (!instance) return;

    ports = lilv_plugin_get_num_ports(plugin);
    // The plug-in is given pointers into this vector below, so it must not be resized while the
    // instance lives.
    control_values.assign(ports, 0.0f);
    defaults.assign(ports, 0.0f);
    minimums.assign(ports, 0.0f);
    maximums.assign(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, minimums.data(), maximums.data(), defaults.data());
    LilvNode* control_class = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atom_class = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* audio_class = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* input_class = lilv_new_uri(world, LV2_CORE__InputPort);
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, control_class)) {
            ++controls;
            control_values[p] = defaults[p];
            lilv_instance_connect_port(instance, p, &control_values[p]);
        } else if (lilv_port_is_a(plugin, port, atom_class)) {
            // A signed 64-bit index holds any port number and still leaves negative values to mean
            // no atom port. With several atom ports the last one is used.
            midi_port = static_cast<int64_t>(p);
        } else if (lilv_port_is_a(plugin, port, audio_class)) {
            (lilv_port_is_a(plugin, port, input_class) ? input_ports : output_ports).push_back(p);
        }
    }
    output_detached.assign(output_ports.size(), false);
    lilv_node_free(control_class);
    lilv_node_free(atom_class);
    lilv_node_free(audio_class);
    lilv_node_free(input_class);
    // Connected once, as the buffer keeps its address and each run only rewrites its contents.
    // Without the URID map on offer, the port is left unconnected.
    if (offered.urid_map && midi_port >= 0)
        lilv_instance_connect_port(instance, static_cast<uint32_t>(midi_port), sequence.data());
    lilv_instance_activate(instance);
}

Lv2TestHost::~Lv2TestHost()
{
    // The instance goes before the world, which owns the plug-in data it was made from.
    if (instance) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_world_free(world);
}

int Lv2TestHost::port(const std::string& symbol) const
{
    LilvNode* name = lilv_new_string(world, symbol.c_str());
    const LilvPort* found = lilv_plugin_get_port_by_symbol(plugin, name);
    lilv_node_free(name);
    // An unknown symbol gives -1, which callers have to test before they cast the result to an
    // unsigned port number.
    return found ? static_cast<int>(lilv_port_get_index(plugin, found)) : -1;
}

std::string Lv2TestHost::port_name(uint32_t port) const
{
    // lilv returns a new node for a name, which has to be freed here; the symbol node in
    // port_symbol() stays lilv's own and is not freed.
    LilvNode* name = lilv_port_get_name(plugin, lilv_plugin_get_port_by_index(plugin, port));
    std::string text = name ? lilv_node_as_string(name) : "";
    lilv_node_free(name);
    return text;
}

std::string Lv2TestHost::port_symbol(uint32_t port) const
{
    const LilvNode* symbol = lilv_port_get_symbol(plugin, lilv_plugin_get_port_by_index(plugin, port));
    return symbol ? lilv_node_as_string(symbol) : "";
}

std::string Lv2TestHost::unit_symbol(uint32_t port) const
{
    LilvNode* unit_property = lilv_new_uri(world, "http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* symbol_property = lilv_new_uri(world, "http://lv2plug.in/ns/extensions/units#symbol");
    LilvNodes* units = lilv_port_get_value(plugin, lilv_plugin_get_port_by_index(plugin, port), unit_property);
    std::string symbol;
    // Only a unit that has a symbol in the loaded data gives text. A port without a unit, or a
    // unit known only by its URI, gives an empty string.
    if (units && lilv_nodes_size(units) > 0) {
        LilvNode* found = lilv_world_get(world, lilv_nodes_get_first(units), symbol_property, nullptr);
        if (found) symbol = lilv_node_as_string(found);
        lilv_node_free(found);
    }
    lilv_nodes_free(units);
    lilv_node_free(unit_property);
    lilv_node_free(symbol_property);
    return symbol;
}

void Lv2TestHost::disconnect(uint32_t port)
{
    // The mark keeps the two-channel run() from connecting this output again. The run() that takes
    // pointer lists does not look at it.
    for (size_t i = 0; i < output_ports.size(); ++i)
        if (output_ports[i] == port) output_detached[i] = true;
    lilv_instance_connect_port(instance, port, nullptr);
}

void Lv2TestHost::midi(int64_t frame, std::vector<unsigned char> bytes)
{
    LV2_Atom_Event event{};
    event.time.frames = frame;
    event.body.size = static_cast<uint32_t>(bytes.size());
    event.body.type = midi_event_type;
    std::vector<unsigned char> record(sizeof event);
    std::memcpy(record.data(), &event, sizeof event);
    record.insert(record.end(), bytes.begin(), bytes.end());
    // Events in a sequence start at multiples of 8 bytes. A 3-byte note makes 16 + 3 = 19 bytes,
    // padded to 24, while body.size stays 3.
    record.resize((record.size() + 7) & ~size_t{7}, 0);
    raw_event_bytes(record);
}

// The bytes are added as they are, so the caller has to give whole, padded events. With a header
// of 16 bytes, 65520 are left, room for 2730 three-byte messages.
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
    // assign may move the storage, so the outputs are connected again on each run. The zeros also
    // leave silence in a channel the plug-in does not write.
    left.assign(n, 0.0f);
    right.assign(n, 0.0f);
    std::vector<float>* channels[2] = {&left, &right};
    for (size_t i = 0; i < 2 && i < output_ports.size(); ++i)
        if (!output_detached[i]) lilv_instance_connect_port(instance, output_ports[i], channels[i]->data());
    run_connected(n);
}

void Lv2TestHost::run(uint32_t n, const std::vector<float*>& inputs, const std::vector<float*>& outputs)
{
    // A port beyond the end of its list is connected to null, so no pointer from an earlier run
    // stays in use.
    for (size_t i = 0; i < input_ports.size(); ++i)
        lilv_instance_connect_port(instance, input_ports[i], i < inputs.size() ? inputs[i] : nullptr);
    for (size_t i = 0; i < output_ports.size(); ++i)
        lilv_instance_connect_port(instance, output_ports[i], i < outputs.size() ? outputs[i] : nullptr);
    run_connected(n);
}

void Lv2TestHost::run_connected(uint32_t n)
{
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    header->atom.type = sequence_type;
    // An atom's size leaves out its own 8-byte header: an empty sequence has size 8, and one with
    // a single 24-byte event has 32.
    header->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sequence_used);
    header->body.unit = 0;
    header->body.pad = 0;
    lilv_instance_run(instance, n);
    // Delivered events are dropped by resetting the count; the next ones overwrite their bytes.
    sequence_used = 0;
}

namespace {

// The value of the control port `symbol` for a state being saved.
const void* port_value(const char* symbol, void* host, uint32_t* size, uint32_t* type)
{
    auto* self = static_cast<Lv2TestHost*>(host);
    const int port = self->port(symbol);
    *size = sizeof(float);
    *type = self->map(LV2_ATOM__Float);
    // lilv reads the value through this pointer into the control cell; null means there is no
    // value to save.
    return port >= 0 ? self->control_value_cell(static_cast<uint32_t>(port)) : nullptr;
}

void set_port_value(const char* symbol, void* host, const void* value, uint32_t size, uint32_t type)
{
    auto* self = static_cast<Lv2TestHost*>(host);
    const int port = self->port(symbol);
    // A value for an unknown port, or one that is not a float, is passed over and the cell keeps
    // what it had.
    if (port >= 0 && size == sizeof(float) && type == self->map(LV2_ATOM__Float))
        std::memcpy(self->control_value_cell(static_cast<uint32_t>(port)), value, sizeof(float));
}

}  // namespace

std::string Lv2TestHost::save_state()
{
    LilvState* state = lilv_state_new_from_instance(plugin, instance, &urid_map, nullptr, nullptr, nullptr, nullptr,
                                                    port_value, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                    nullptr);
    // lilv allocates the text, so lilv_free has to release it, after the copy is made. A null
    // result becomes an empty string.
    char* text = lilv_state_to_string(world, &urid_map, &urid_unmap, state, "urn:orvek:test-state", nullptr);
    const std::string turtle = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return turtle;
}

bool Lv2TestHost::restore_state(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(world, &urid_map, turtle.c_str());
    if (!state) return false;
    // Port values land in the control cells, where the plug-in finds them at its next run. The
    // result only tells whether the text could be read as a state.
    lilv_state_restore(state, instance, set_port_value, this, 0, nullptr);
    lilv_state_free(state);
    return true;
}

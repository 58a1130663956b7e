// The LV2 edition's run with any control values and any atom bytes, as a
// host hands them over: control ports of any bit pattern, a MIDI sequence
// whose body (event times, sizes, types and bytes) comes from the input,
// runs of any length up to twice the announced block, and ports left
// unconnected. Every written sample must be finite and within the level
// in-range settings reach.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

constexpr uint32_t controls = 16, left_port = 16, right_port = 17, midi_port = 18;
constexpr int32_t max_block = 1024;
constexpr size_t sequence_bytes = 4096;

std::map<std::string, LV2_URID>& uris()
{
    static std::map<std::string, LV2_URID> table;
    return table;
}

LV2_URID map_uri(LV2_URID_Map_Handle, const char* uri)
{
    auto& table = uris();
    const auto found = table.find(uri);
    if (found != table.end()) return found->second;
    return table.emplace(uri, static_cast<LV2_URID>(table.size() + 1)).first->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    if (!descriptor || lv2_descriptor(1)) fuzz::fault("descriptor");

    LV2_URID_Map map{nullptr, map_uri};
    int32_t block = max_block;
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map_uri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof block,
         map_uri(nullptr, LV2_ATOM__Int), &block},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature map_feature{LV2_URID__map, &map};
    const LV2_Feature options_feature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&map_feature, &options_feature, nullptr};
    const double rates[] = {44100.0, 48000.0, 96000.0};
    LV2_Handle instance = descriptor->instantiate(descriptor, rates[in.byte() % 3], "", features);
    if (!instance) fuzz::fault("no instance");

    // NaN: "not a number, ignored", so the instrument starts at its own
    // initial values.
    float control_values[controls];
    std::fill(std::begin(control_values), std::end(control_values), std::numeric_limits<float>::quiet_NaN());
    for (uint32_t p = 0; p < controls; ++p) descriptor->connect_port(instance, p, &control_values[p]);
    std::vector<uint64_t> sequence_storage(sequence_bytes / sizeof(uint64_t));
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(sequence_storage.data());
    descriptor->connect_port(instance, midi_port, sequence);
    descriptor->activate(instance);

    const LV2_URID sequence_type = map_uri(nullptr, LV2_ATOM__Sequence);
    const LV2_URID midi_type = map_uri(nullptr, LV2_MIDI__MidiEvent);
    std::vector<float> left(2 * max_block), right(2 * max_block);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        // Controls: any bit pattern for all, or a plain number for one.
        if (op & 1)
            for (float& value : control_values) value = in.any_float();
        if (op & 0x80) control_values[in.byte() % controls] = static_cast<float>(in.byte()) / 8.0f;
        if (op & 2) descriptor->connect_port(instance, static_cast<uint32_t>(in.byte() % controls), nullptr);

        // The sequence: a header from the input (its size limited to the
        // buffer, as a host's is), then events from the input.
        std::memset(sequence_storage.data(), 0, sequence_bytes);
        sequence->atom.type = (op & 4) ? in.u32() : sequence_type;
        const size_t body_capacity = sequence_bytes - sizeof(LV2_Atom);
        uint8_t* body = reinterpret_cast<uint8_t*>(&sequence->body);
        size_t used = sizeof(LV2_Atom_Sequence_Body);
        const int events = in.byte() % 24;
        for (int e = 0; e < events && used + sizeof(LV2_Atom_Event) + 8 <= body_capacity; ++e) {
            LV2_Atom_Event event{};
            event.time.frames = static_cast<int32_t>(in.u32() % 3000) - 500;
            const std::vector<unsigned char> bytes = in.bytes(in.byte() % 40);
            event.body.size = (in.byte() & 0x0F) == 0 ? in.u32() : static_cast<uint32_t>(bytes.size());
            event.body.type = (in.byte() & 0x07) == 0 ? in.u32() : midi_type;
            const size_t room = body_capacity - used - sizeof event;
            std::memcpy(body + used, &event, sizeof event);
            const size_t copied = std::min(bytes.size(), room);
            if (copied) std::memcpy(body + used + sizeof event, bytes.data(), copied);
            used += sizeof event + ((copied + 7) & ~size_t{7});
            if (used > body_capacity) used = body_capacity;
        }
        sequence->atom.size = static_cast<uint32_t>((op & 8) ? in.u32() % (body_capacity + 1) : used);

        const bool left_connected = !(op & 0x10), right_connected = !(op & 0x20);
        descriptor->connect_port(instance, left_port, left_connected ? left.data() : nullptr);
        descriptor->connect_port(instance, right_port, right_connected ? right.data() : nullptr);
        const auto frames = static_cast<uint32_t>((in.byte() | (in.byte() << 8)) % (2 * max_block + 1));
        std::fill(left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
        std::fill(right.begin(), right.end(), std::numeric_limits<float>::quiet_NaN());
        descriptor->run(instance, frames);
        for (const auto* channel : {&left, &right}) {
            if ((channel == &left && !left_connected) || (channel == &right && !right_connected)) continue;
            for (uint32_t s = 0; s < frames; ++s) {
                const float sample = (*channel)[s];
                if (!std::isfinite(sample) || std::fabs(sample) > fuzz::loudest_in_range)
                    fuzz::fault("sample %u of %u is %g", s, frames, static_cast<double>(sample));
            }
        }
        if (op & 0x40) {
            descriptor->deactivate(instance);
            descriptor->activate(instance);
        }
    }
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
    return 0;
}

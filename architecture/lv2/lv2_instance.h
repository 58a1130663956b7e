#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "instrument.h"
#include "lv2_port_layout.h"

// One LV2 instance: the host's port buffers translated into calls of one
// instrument. Control values are in the controls' own units; MIDI events
// take effect at their frame, by splitting the run there.
class Lv2Instance {
public:
    // [main-thread] Null when the host offers no URID map.
    static Lv2Instance* create(double rate, const LV2_Feature* const* features);

    // [main-thread] a port's buffer; an index that is not a port is ignored
    void connect(uint32_t port, void* buffer);
    // [main-thread] never while running
    void activate();
    void deactivate();
    // [audio-thread] renders n frames: no allocation, no lock, no output
    void run(uint32_t n);

private:
    Lv2Instance(double rate, LV2_URID midi_event, LV2_URID sequence, int max_block);

    void read_controls();
    void write_output_controls();
    void deliver(const uint8_t* bytes, uint32_t size);
    // Renders frames [from, to) from the connected inputs (or silence) into
    // the connected outputs (or scratch).
    void render(uint32_t from, uint32_t to);

    Instrument instrument;
    const Lv2PortLayout layout;
    const LV2_URID midi_event_type;
    const LV2_URID sequence_type;
    const double sample_rate;
    const int max_block;

    std::vector<float*> control_ports;  // per parameter; null when unconnected
    std::vector<float> last_control;     // value of each port last handed on (at first the initial one)
    std::vector<float*> input_ports;     // per audio input; null (silence) when unconnected
    std::vector<float*> output_ports;    // per audio output; null when unconnected
    const LV2_Atom_Sequence* midi_port = nullptr;

    // Where an unconnected output renders, and the per-call channel lists (a
    // host may connect an input and an output to one buffer).
    std::vector<float> scratch;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

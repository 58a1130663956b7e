#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "instrument.h"
#include "lv2_port_layout.h"

// One LV2 instance: the host's port buffers translated into calls of one
// instrument. Control values are in the controls' own units; MIDI events
// take effect at their frame.
class Lv2Instance {
public:
    // [main-thread] Null when the plug-in has voices and the host offers no
    // URID map; without one, a plug-in played by its controls reads no MIDI.
    static Lv2Instance* create(double rate, const LV2_Feature* const* features);

    // [main-thread] a port's buffer; an index that is not a port is ignored
    void connect(uint32_t port, void* buffer);
    // [main-thread] never while running
    void activate();
    void deactivate();
    // [audio-thread] renders n frames, any n: no allocation, no lock, no
    // output
    void run(uint32_t n);

    // [any-thread] never with another state call: the selected tuning
    // file's name, beside the "tuning" port value that selected it.
    LV2_State_Status save_state(LV2_State_Store_Function store, LV2_State_Handle handle) const;
    // [main-thread] never while running: the saved tuning file again when
    // it is found, whatever number it has now; otherwise the port decides.
    LV2_State_Status restore_state(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    // What the instance reads of the host's URID map (all 0 without one).
    struct Urids {
        LV2_URID midi_event = 0;
        LV2_URID sequence = 0;
        LV2_URID atom_string = 0;
        LV2_URID atom_float = 0;
        LV2_URID tuning_name = 0;  // state keys
        LV2_URID tuning_port = 0;
    };

    Lv2Instance(double rate, const Urids& urids, int max_block);

    void read_controls();
    void write_output_controls();

    Instrument instrument;
    const Lv2PortLayout layout;
    const Urids urid;
    const double sample_rate;
    const uint32_t max_block;  // frames the instrument is made ready for

    std::vector<float*> control_ports;  // per parameter; null when unconnected
    // Value of each port last handed on (at first the initial one); cells,
    // as a state save may read them while running.
    std::vector<float> last_control;
    std::vector<float*> input_ports;     // per audio input; null (silence) when unconnected
    std::vector<float*> output_ports;    // per audio output; null when unconnected
    const LV2_Atom_Sequence* midi_port = nullptr;

    // The per-call channel lists (a host may connect an input and an output
    // to one buffer; null when unconnected).
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

/*
 * Numbers the plug-in's ports from what one instrument reports; each group starts where the one
 * before it ends, so a new control shifts all audio and MIDI ports.
 */
#include "lv2_port_layout.h"

#include <string>

#include "instrument.h"

namespace {

std::vector<ParameterInfo> control_ports_of(const Instrument& instrument)
{
    std::vector<ParameterInfo> ports;
    const int controls = instrument.control_parameter_count();
    for (int p = 0; p < controls; ++p) ports.push_back(instrument.parameter(p));
    if (instrument.has_voices()) {
        ports.push_back(instrument.parameter(controls));  // "polyphony"
        // This stays last, as the constructor takes the final control index for tuning.
        ports.push_back(Instrument::tuning_parameter(Lv2PortLayout::tuning_port_maximum));
    }
    return ports;
}

}  // namespace

// Initialisers read earlier members, so the struct's order matters. With 5 controls, 2 inputs and
// 2 outputs, inputs start at 5, outputs at 7, and MIDI is 9.
Lv2PortLayout::Lv2PortLayout(const Instrument& instrument)
    : control_ports(control_ports_of(instrument)),
      controls(static_cast<uint32_t>(control_ports.size())),
      tuning(instrument.has_voices() ? static_cast<int32_t>(controls) - 1 : -1),
      first_audio_input(controls),
      audio_inputs(static_cast<uint32_t>(instrument.num_inputs())),
      first_audio_output(first_audio_input + audio_inputs),
      audio_outputs(static_cast<uint32_t>(instrument.num_outputs())),
      has_midi_input(instrument.takes_midi()),
      midi_input(first_audio_output + audio_outputs),
      count(midi_input + (has_midi_input ? 1 : 0))
{
}

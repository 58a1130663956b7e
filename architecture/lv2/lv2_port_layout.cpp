#include "lv2_port_layout.h"

#include <string>

#include "instrument.h"

Lv2PortLayout::Lv2PortLayout(const Instrument& instrument)
    : controls(static_cast<uint32_t>(instrument.parameter_count())),
      first_audio_input(controls),
      audio_inputs(static_cast<uint32_t>(instrument.num_inputs())),
      first_audio_output(first_audio_input + audio_inputs),
      audio_outputs(static_cast<uint32_t>(instrument.num_outputs())),
      midi_input(first_audio_output + audio_outputs),
      count(midi_input + 1)
{
}

const char* lv2_plugin_uri()
{
    static const std::string uri = std::string("urn:orvek:") + Instrument::name();
    return uri.c_str();
}

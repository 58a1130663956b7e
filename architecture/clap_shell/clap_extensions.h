#pragma once

#include "clap_ext_audio_ports.h"
#include "clap_ext_latency.h"
#include "clap_ext_note_ports.h"
#include "clap_ext_params.h"
#include "clap_ext_state.h"
#include "clap_ext_voice_info.h"

// The extensions every instance offers (the same tables for all; each
// function finds its instance through the plug-in), one per file.
const clap_plugin_audio_ports_t* clap_audio_ports_extension();
const clap_plugin_note_ports_t* clap_note_ports_extension();
const clap_plugin_params_t* clap_params_extension();
const clap_plugin_state_t* clap_state_extension();
const clap_plugin_latency_t* clap_latency_extension();
const clap_plugin_voice_info_t* clap_voice_info_extension();

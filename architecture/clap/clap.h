// The CLAP 1.2 interface as this project declares it: the entry, the
// plug-in and host objects, processing, events, streams and extensions.
#pragma once

#include "clap_basics.h"
#include "clap_entry.h"
#include "clap_events.h"
#include "clap_ext_audio_ports.h"
#include "clap_ext_gui.h"
#include "clap_ext_latency.h"
#include "clap_ext_log.h"
#include "clap_ext_note_ports.h"
#include "clap_ext_params.h"
#include "clap_ext_render.h"
#include "clap_ext_state.h"
#include "clap_ext_tail.h"
#include "clap_ext_thread_check.h"
#include "clap_ext_voice_info.h"
#include "clap_host.h"
#include "clap_plugin.h"
#include "clap_process.h"
#include "clap_stream.h"

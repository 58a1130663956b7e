#pragma once

#include "clap_plugin.h"

// [any-thread] The plug-in's one descriptor: id, name, vendor, version,
// description and features, from the generator's metadata and shape. Made
// once and kept for the process.
const clap_plugin_descriptor_t* clap_descriptor();

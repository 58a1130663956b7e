// The plug-in's description and parameters, as --list prints them.
#pragma once

#include <cstdio>

#include "plugin.h"

void print_listing(Plugin& plugin, std::FILE* out);
// The meters' rows again, read after a render; nothing for a plug-in
// without meters.
void print_meter_readings(Plugin& plugin, std::FILE* out);

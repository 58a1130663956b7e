// The module's description and parameters, as --list prints them.
#pragma once

#include <cstdio>

#include "plugin_module.h"

void print_listing(PluginModule& module, std::FILE* out);

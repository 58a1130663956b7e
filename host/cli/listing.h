// The plug-in's description and parameters, as --list prints them.
#pragma once

#include <cstdio>

#include "plugin.h"

void print_listing(Plugin& plugin, std::FILE* out);

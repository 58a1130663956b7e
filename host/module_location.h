// Where orvek-render finds the module when none is named.
#pragma once

#include <string>
#include <vector>

// Beside the executable as installed (PREFIX/bin -> PREFIX/lib/vst) and as
// built (BUILD/host -> BUILD), then where Linux hosts look for VST 2
// modules: each folder of VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst.
std::vector<std::string> default_module_candidates();

// Where orvek-render finds plug-ins: the VST module used when none is
// named, and the folders searched for LV2 bundles.
#pragma once

#include <string>
#include <vector>

// Beside the executable as installed (PREFIX/bin -> PREFIX/lib/vst) and as
// built (BUILD/host -> BUILD), then where Linux hosts look for VST 2
// modules: each folder of VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst.
std::vector<std::string> default_module_candidates();

// Each folder of LV2_PATH, then beside the executable as built (BUILD/lv2)
// and as installed (PREFIX/lib/lv2), then ~/.lv2, /usr/local/lib/lv2 and
// /usr/lib/lv2.
std::vector<std::string> lv2_search_folders();

// A module named by a bare file name is the file in the current folder, not
// one on the library path: "name.so" becomes "./name.so".
std::string as_file_path(const std::string& path);

// Where a VST module's factory presets (NAME.fxp) are: beside it as built
// (DIR/MODULE.presets for DIR/MODULE.so), and as installed
// (PREFIX/share/MODULE/presets, from the module's PREFIX/lib/vst and from
// this executable's PREFIX/bin).
std::vector<std::string> vst_preset_folders(const std::string& module_path);

// Where orvek-render finds plug-ins: the VST module used when none is
// named, and the folders searched for LV2 bundles and CLAP files.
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

// A folder searched for CLAP files, with its subfolders or alone.
struct ClapFolder {
    std::string path;
    bool with_subfolders;
};

// Each folder of CLAP_PATH, then beside the executable as built (BUILD
// alone, not the tests' plug-ins under it) and as installed
// (PREFIX/lib/clap), then ~/.clap, /usr/local/lib/clap and /usr/lib/clap:
// those there, each once.
std::vector<ClapFolder> clap_search_folders();

// The CLAP files (NAME.clap) of a folder (and of its subfolders), those
// nearer the folder first, then by name.
std::vector<std::string> clap_files(const ClapFolder& folder);

// Where the LV2 bundle of a CLAP file's name may be: beside it as built
// (DIR/lv2/NAME.lv2 for DIR/NAME.clap) and as installed
// (PREFIX/lib/lv2/NAME.lv2 for PREFIX/lib/clap/NAME.clap), then in each of
// lv2_search_folders().
std::vector<std::string> lv2_bundles_of(const std::string& clap_path);

// A module named by a bare file name is the file in the current folder, not
// one on the library path: "name.so" becomes "./name.so".
std::string as_file_path(const std::string& path);

// Where a VST module's factory presets (NAME.fxp) are: beside it as built
// (DIR/MODULE.presets for DIR/MODULE.so), and as installed
// (PREFIX/share/MODULE/presets, from the module's PREFIX/lib/vst and from
// this executable's PREFIX/bin).
std::vector<std::string> vst_preset_folders(const std::string& module_path);

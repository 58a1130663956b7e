// Checks the plug-in's description and writes the LV2 bundle's Turtle files
// at build time, from the instrument the binary is built from:
//   orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME [PRESET_FILE]   check, then write
//   orvek-lv2-bundle --check                                     check only
//   orvek-lv2-bundle --factory-sounds PRESET_FILE SOURCE_FILE    the factory
//       sound table compiled into the plug-in's modules
// PRESET_FILE: factory presets (factory_presets.h), written as presets.ttl.
// A description the formats cannot carry is refused: one line per problem
// on stderr, exit status 1, nothing written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "factory_presets.h"
#include "instrument.h"
#include "lv2_description.h"
#include "lv2_version.h"
#include "lv2_presets.h"
#include "whole_file.h"

namespace {

bool write_file(const std::string& path, const std::string& text)
{
    if (write_whole_file(path, text.data(), text.size())) return true;
    std::fprintf(stderr, "orvek-lv2-bundle: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--factory-sounds") == 0) {
        const FactoryPresetFile file = read_factory_presets(argv[2], Instrument(48000));
        for (const std::string& problem : file.problems) std::fprintf(stderr, "%s\n", problem.c_str());
        return file.problems.empty() && write_file(argv[3], factory_sounds_source(file)) ? 0 : 1;
    }
    const bool check_only = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    if ((argc < 3 || argc > 4) && !check_only) {
        std::fprintf(stderr, "usage: orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME [PRESET_FILE]\n"
                             "       orvek-lv2-bundle --check\n");
        return 2;
    }
    std::vector<std::string> problems = Instrument::description_problems();
    Lv2Version version{};
    if (!lv2_version(Instrument::version(), &version))
        problems.push_back(std::string(Instrument::name()) + ": version \"" + Instrument::version() +
                           "\" is not major.minor.micro in whole numbers (minor below 1000)");
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!problems.empty()) return 1;
    if (check_only) return 0;

    const std::string dir = argv[1];
    // The description is named after the binary: Morvandel_42qx.so, Morvandel_42qx.ttl.
    const std::string binary = argv[2];
    const std::string description = binary.substr(0, binary.rfind('.')) + ".ttl";
    const Instrument instrument(48000);
    std::string manifest = lv2_manifest(binary, description);
    if (argc == 4 && !write_lv2_presets(argv[3], dir, manifest)) return 1;
    const bool written = write_file(dir + "/manifest.ttl", manifest) &&
                         write_file(dir + "/" + description, lv2_plugin_description(instrument));
    return written ? 0 : 1;
}

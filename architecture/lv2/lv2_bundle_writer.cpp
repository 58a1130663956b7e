// Checks the plug-in's description and writes the LV2 bundle's Turtle files
// at build time, from the instrument the binary is built from:
//   orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME   check, then write
//   orvek-lv2-bundle --check                       check only
// A description the formats cannot carry is refused: one line per problem
// on stderr, exit status 1, nothing written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "instrument.h"
#include "lv2_description.h"

namespace {

bool write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "orvek-lv2-bundle: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check_only = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check_only) {
        std::fprintf(stderr, "usage: orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME\n"
                             "       orvek-lv2-bundle --check\n");
        return 2;
    }
    const std::vector<std::string> problems = Instrument::description_problems();
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!problems.empty()) return 1;
    if (check_only) return 0;

    const std::string dir = argv[1];
    // The description is named after the binary: Morvandel_42qx.so, Morvandel_42qx.ttl.
    const std::string binary = argv[2];
    const std::string description = binary.substr(0, binary.rfind('.')) + ".ttl";
    const Instrument instrument(48000);
    const bool written = write_file(dir + "/manifest.ttl", lv2_manifest(binary, description)) &&
                         write_file(dir + "/" + description, lv2_plugin_description(instrument));
    return written ? 0 : 1;
}

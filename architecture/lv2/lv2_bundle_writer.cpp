// Writes the LV2 bundle's Turtle files at build time, from the instrument
// the binary is built from, or only checks that the plug-in can be built:
//   orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME
//   orvek-lv2-bundle --check
#include <cstdio>
#include <fstream>
#include <string>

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
    if (argc == 2 && std::string(argv[1]) == "--check") return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvek-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME | --check\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The description is named after the binary: Morvandel_42qx.so, Morvandel_42qx.ttl.
    const std::string binary = argv[2];
    const std::string description = binary.substr(0, binary.rfind('.')) + ".ttl";
    const Instrument instrument(48000);
    const bool written = write_file(dir + "/manifest.ttl", lv2_manifest(binary, description)) &&
                         write_file(dir + "/" + description, lv2_plugin_description(instrument));
    return written ? 0 : 1;
}

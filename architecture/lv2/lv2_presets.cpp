/*
 * Turns a preset text file into presets.ttl and the matching manifest lines. The presets are read
 * and checked as a whole first; then each one is applied to an instrument and the resulting
 * control values are written out as Turtle. Both texts grow in memory side by side and name a
 * preset through preset_uri(), so the manifest's links match the subjects in the file.
 */
#include "lv2_presets.h"

#include <cstdio>
#include <sstream>

#include "factory_presets.h"
#include "instrument.h"
#include "lv2_plugin_uri.h"
#include "turtle_text.h"
#include "whole_file.h"

namespace {

const char* const presets_file = "presets.ttl";

// Within the bundle: presets.ttl#Warm_Pad. Preset names hold no character
// that a URI or a Turtle string would have to escape.
std::string preset_uri(const FactoryPreset& preset)
{
    return std::string(presets_file) + "#" + factory_preset_file_stem(preset.name);
}

void write_preset(std::ostream& out, const FactoryPreset& preset)
{
    // A new instrument for each preset keeps values of the one written before from carrying over.
    Instrument instrument(48000);
    apply_factory_preset(preset, instrument);
    out << "<" << preset_uri(preset) << ">\n"
        << "    a pset:Preset ;\n"
        << "    lv2:appliesTo <" << lv2_plugin_uri() << "> ;\n"
        << "    rdfs:label " << turtle_string(preset.name) << " ;\n"
        << "    lv2:port ";
    // Skipped parameters make i == 0 useless as a test for the first entry, so a flag decides
    // where the separating comma goes.
    bool first = true;
    for (int i = 0; i < instrument.control_parameter_count(); ++i) {
        const ParameterInfo& p = instrument.parameter(i);
        // What the player plays is no part of a sound: loading it keeps them.
        if (p.output || p.played) continue;
        out << (first ? "[\n" : " , [\n") << "        lv2:symbol \"" << p.symbol << "\" ;\n"
            << "        pset:value " << turtle_number(instrument.value(i)) << "\n    ]";
        first = false;
    }
    out << " .\n\n";
}

}  // namespace

bool write_lv2_presets(const std::string& preset_file, const std::string& bundle_dir, std::string& manifest)
{
    const FactoryPresetFile file = read_factory_presets(preset_file, Instrument(48000));
    for (const std::string& problem : file.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    // Checked after the loop, so that one call reports all problems.
    if (!file.problems.empty()) return false;

    std::ostringstream presets;
    presets << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
            << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    std::ostringstream lines;
    // The manifest is a Turtle document of its own and needs this prefix declared there too.
    lines << "\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n";
    for (const FactoryPreset& preset : file.presets) {
        write_preset(presets, preset);
        lines << "\n<" << preset_uri(preset) << ">\n"
              << "    a pset:Preset ;\n"
              << "    lv2:appliesTo <" << lv2_plugin_uri() << "> ;\n"
              << "    rdfs:seeAlso <" << presets_file << "> .\n";
    }
    const std::string path = bundle_dir + "/" + presets_file;
    const std::string text = presets.str();
    if (!write_whole_file(path, text.data(), text.size())) {
        std::fprintf(stderr, "orvek-lv2-bundle: cannot write %s\n", path.c_str());
        return false;
    }
    // Appended only once the file is written, so a failure leaves the caller's manifest as it was.
    manifest += lines.str();
    return true;
}

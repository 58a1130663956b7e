/*
 * Builds the Turtle text of an LV2 bundle as strings: a short manifest that points to the binary
 * and the description, and the description itself. The port numbers come from Lv2PortLayout, and
 * the instrument supplies names, ranges and the kind of plug-in. The description is written front
 * to back into one stream: prefixes, then the project and port groups as statements of their own,
 * then the plug-in with its ports. The port helpers write only what stands between a port's
 * brackets; lv2_plugin_description writes the brackets and the separators between them.
 */
#include "lv2_description.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "instrument.h"
#include "lv2_plugin_uri.h"
#include "lv2_port_layout.h"
#include "lv2_version.h"
#include "turtle_text.h"

namespace {

// Each prefix used in the description must be declared here, or a Turtle parser rejects the file.
// The manifest does not use this list and declares its own.
const char* const prefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// trunc(infinity) equals infinity, so the isfinite test is what keeps an unbounded range from
// counting as whole.
bool is_whole(float value) { return std::isfinite(value) && std::trunc(value) == value; }

// The LV2 unit of a control's unit text, or null when it is not one.
const char* lv2_unit(const std::string& unit)
{
    // Matched exactly, case included: "hz" is listed beside "Hz", while "HZ" is not found and is
    // written as a unit of its own.
    static const struct {
        const char* text;
        const char* uri;
    } known[] = {{"Hz", "units:hz"},   {"hz", "units:hz"},     {"kHz", "units:khz"}, {"dB", "units:db"},
                 {"s", "units:s"},     {"ms", "units:ms"},     {"%", "units:pc"},    {"cents", "units:cent"},
                 {"cent", "units:cent"}, {"bpm", "units:bpm"}, {"semitones", "units:semitone12TET"}};
    for (const auto& k : known)
        if (unit == k.text) return k.uri;
    return nullptr;
}

// The licence's URI from the generator's "license" text.
std::string licence_uri(const std::string& licence)
{
    // rfind with position 0 can match only at the start, so this is a prefix test: "GPLv2+" passes
    // too. "LGPL" texts do not start with "GPL" and go on to their own test below.
    if (licence.rfind("GPLv2", 0) == 0 || licence == "GPL-2.0") return "<http://opensource.org/licenses/GPL-2.0>";
    if (licence.rfind("GPLv3", 0) == 0 || licence == "GPL-3.0") return "<http://opensource.org/licenses/GPL-3.0>";
    if (licence == "MIT") return "<http://opensource.org/licenses/MIT>";
    if (licence.rfind("LGPL", 0) == 0) return "<http://opensource.org/licenses/LGPL-2.1>";
    // An empty result makes the caller leave out the doap:license line.
    return "";
}

// A unit LV2 does not name, described by its text; the text is shown after
// the value.
void write_own_unit(std::ostream& out, const std::string& unit)
{
    std::string render;  // a printf format: the text's own "%" doubled
    // For example, the unit "% wet" gives the format "%f %% wet", which a host shows as the number
    // followed by "% wet". A lone "%" does not get here, since lv2_unit knows it.
    for (const char c : unit) render += c == '%' ? std::string("%%") : std::string(1, c);
    out << "        units:unit [\n"
        << "            a units:Unit ;\n"
        << "            rdfs:label " << turtle_string(unit) << " ;\n"
        << "            units:symbol " << turtle_string(unit) << " ;\n"
        << "            units:render " << turtle_string("%f " + render) << " ;\n"
        << "        ] ;\n";
}

// `index` is both the LV2 port number and the parameter's place in layout.control_ports; the
// caller passes the same number for both.
void write_control_port(std::ostream& out, uint32_t index, const ParameterInfo& p)
{
    out << "        a lv2:" << (p.output ? "OutputPort" : "InputPort") << " , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << turtle_string(p.symbol) << " ;\n"
        << "        lv2:name " << turtle_string(p.name) << " ;\n";
    // An output's value is set by the plug-in, so it has no default to offer.
    if (!p.output) out << "        lv2:default " << turtle_number(p.init) << " ;\n";
    // A control may run downwards, while LV2 wants the minimum first: min 1 and max 0 are written
    // as 0 and 1.
    out << "        lv2:minimum " << turtle_number(std::fmin(p.min, p.max)) << " ;\n"
        << "        lv2:maximum " << turtle_number(std::fmax(p.min, p.max)) << " ;\n";
    // Toggled is tested first, because a button from 0 to 1 in steps of 1 would pass the integer
    // test as well. That test needs whole ends besides the step: from 0.5 in steps of 1 the values
    // are 0.5, 1.5 and so on.
    if (p.kind == ParameterKind::button || p.kind == ParameterKind::check_button)
        out << "        lv2:portProperty lv2:toggled ;\n";
    else if (p.step == 1.0f && is_whole(p.min) && is_whole(p.max))
        out << "        lv2:portProperty lv2:integer ;\n";
    // Tells hosts that changing this control can be heard as a disturbance, since it releases
    // notes.
    if (p.releases_notes) out << "        lv2:portProperty pprops:causesArtifacts ;\n";
    // A control without unit text gets no units:unit line at all.
    if (const char* unit = lv2_unit(p.unit))
        out << "        units:unit " << unit << " ;\n";
    else if (!p.unit.empty())
        write_own_unit(out, p.unit);
    // Each point is a separate lv2:scalePoint statement, so a control without points writes
    // nothing here.
    for (const ScalePoint& point : p.scale_points)
        out << "        lv2:scalePoint [\n"
            << "            rdfs:label " << turtle_string(point.label) << " ;\n"
            << "            rdf:value " << turtle_number(point.value) << " ;\n"
            << "        ] ;\n";
    // Any channel: a controller binding names no channel.
    if (p.midi_controller >= 0)
        out << "        midi:binding [\n"
            << "            a midi:Controller ;\n"
            << "            midi:controllerNumber " << p.midi_controller << " ;\n"
            << "        ] ;\n";
}

// A group of audio ports: the main input or output. One channel is mono,
// two are stereo (left, right), more are a plain group.
struct AudioGroup {
    bool output;
    // May be 0, in which case the group is not written and nothing refers to it.
    uint32_t channels;

    // Also the end of the group's URI, as in <URI#main_out>. The group, its ports and pg:mainInput
    // or pg:mainOutput all take it from here, so the references keep matching.
    std::string symbol() const { return output ? "main_out" : "main_in"; }
    const char* channel_designation(uint32_t channel) const
    {
        if (channels == 1) return "pg:center";
        if (channels == 2) return channel == 0 ? "pg:left" : "pg:right";
        // Beyond stereo no channel has a set role, and the port is written without a designation.
        return nullptr;
    }
};

// Writes a whole statement, closed with '.', so it must be called before the plug-in's own
// statement is opened.
void write_group(std::ostream& out, const std::string& uri, const AudioGroup& group)
{
    // The leading comma continues the list of types after pg:OutputGroup or pg:InputGroup; a plain
    // group adds nothing.
    const char* shape = group.channels == 1 ? " , pg:MonoGroup" : group.channels == 2 ? " , pg:StereoGroup" : "";
    out << "<" << uri << "#" << group.symbol() << ">\n"
        << "    a " << (group.output ? "pg:OutputGroup" : "pg:InputGroup") << shape << " ;\n"
        << "    lv2:symbol " << turtle_string(group.symbol()) << " ;\n"
        << "    rdfs:label " << turtle_string(group.output ? "Output" : "Input") << " .\n\n";
}

// Audio ports: "out" / "Output" for one channel, "out_left" / "Output left"
// and "out_right" for two, "out_1" / "Output 1" onwards for more.
void write_audio_port(std::ostream& out, const std::string& uri, uint32_t index, const AudioGroup& group,
                      uint32_t channel)
{
    const bool output = group.output;
    const uint32_t channels = group.channels;
    std::string symbol = output ? "out" : "in";
    std::string name = output ? "Output" : "Input";
    // A single channel falls through both cases and keeps the bare "out" or "in".
    if (channels == 2) {
        symbol += channel == 0 ? "_left" : "_right";
        name += channel == 0 ? " left" : " right";
    } else if (channels > 2) {
        // Channels count from 0 but names from 1: channel 0 of 4 is "out_1" and channel 3 is
        // "out_4".
        symbol += "_" + std::to_string(channel + 1);
        name += " " + std::to_string(channel + 1);
    }
    out << "        a lv2:" << (output ? "OutputPort" : "InputPort") << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << turtle_string(symbol) << " ;\n"
        << "        lv2:name " << turtle_string(name) << " ;\n"
        << "        pg:group <" << uri << "#" << group.symbol() << "> ;\n";
    if (const char* designation = group.channel_designation(channel))
        out << "        lv2:designation " << designation << " ;\n";
}

}  // namespace

// `binary` and `description` are written as relative URIs, which Turtle resolves against the
// manifest's own location, so plain file names inside the bundle are enough. They are not escaped,
// so they must hold only characters a URI reference allows.
std::string lv2_manifest(const std::string& binary, const std::string& description)
{
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
        << "<" << lv2_plugin_uri() << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << binary << "> ;\n"
        << "    rdfs:seeAlso <" << description << "> .\n";
    // The text ends with a closed statement, so further statements can be appended to it.
    return out.str();
}

std::string lv2_plugin_description(const Instrument& instrument)
{
    // The one source of port numbers and counts for everything below; the groups take their
    // channel counts from it too.
    const Lv2PortLayout layout(instrument);
    std::ostringstream out;
    out << prefixes;
    // LV2 classes only: hosts take the plug-in's class from its types, and
    // doap:Project would read as one. The maintainer belongs to the
    // plug-in's project, which is one.
    const std::string uri = lv2_plugin_uri();
    // Without a vendor there is no maintainer to name, so both the project and the plug-in's
    // lv2:project link to it are left out.
    const bool maintained = *Instrument::vendor() != '\0';
    if (maintained)
        out << "<" << uri << "#project>\n"
            << "    a doap:Project ;\n"
            << "    doap:name " << turtle_string(Instrument::name()) << " ;\n"
            << "    doap:maintainer [\n        a foaf:Person ;\n        foaf:name " << turtle_string(Instrument::vendor())
            << " ;\n    ] .\n\n";
    // These two statements go out before the plug-in's, which refers to them by URI. An effect or
    // instrument without audio inputs gets only the output group.
    const AudioGroup inputs{false, layout.audio_inputs}, outputs{true, layout.audio_outputs};
    if (inputs.channels > 0) write_group(out, uri, inputs);
    if (outputs.channels > 0) write_group(out, uri, outputs);
    // From here to the final '.' it is all one statement about the plug-in, so each line in
    // between ends with ';'.
    out << "<" << uri << ">\n"
        << "    a lv2:Plugin" << (instrument.is_effect() ? "" : " , lv2:InstrumentPlugin") << " ;\n"
        << "    doap:name " << turtle_string(Instrument::name()) << " ;\n"
        << "    rdfs:comment " << turtle_string(instrument.description()) << " ;\n";
    if (maintained) out << "    lv2:project <" << uri << "#project> ;\n";
    const std::string licence = licence_uri(Instrument::licence());
    if (!licence.empty()) out << "    doap:license " << licence << " ;\n";
    // The bundle writer refuses a version that has none.
    Lv2Version version{0, 0};
    lv2_version(Instrument::version(), &version);
    out << "    lv2:minorVersion " << version.minor << " ;\n"
        << "    lv2:microVersion " << version.micro << " ;\n";
    // Written under the same condition as the group itself, so the link does not point to a group
    // that was not described.
    if (inputs.channels > 0) out << "    pg:mainInput <" << uri << "#" << inputs.symbol() << "> ;\n";
    if (outputs.channels > 0) out << "    pg:mainOutput <" << uri << "#" << outputs.symbol() << "> ;\n";
    // Played by notes, a plug-in needs MIDI and so the URID map; played by
    // its controls, it does without both.
    const bool voices = instrument.has_voices();
    out << "    lv2:" << (voices ? "requiredFeature" : "optionalFeature") << " urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n";
    // The selected tuning file's name, kept beside the "tuning" port.
    if (voices) out << "    lv2:extensionData state:interface ;\n";

    out << "    lv2:port [\n";
    // The first port's bracket is already open from the line above, so next_port writes a
    // separator only from the second call on. Ports A, B and C come out as "[ A ] , [ B ] , [ C ]
    // .", the last bracket being closed at one of the two returns.
    bool first = true;
    auto next_port = [&] {
        if (!first) out << "    ] , [\n";
        first = false;
    };
    for (uint32_t p = 0; p < layout.controls; ++p) {
        next_port();
        write_control_port(out, p, layout.control_ports[p]);
    }
    // Audio ports are numbered on from the layout's first one: with first_audio_input 12, two
    // inputs get 12 and 13.
    for (uint32_t c = 0; c < layout.audio_inputs; ++c) {
        next_port();
        write_audio_port(out, uri, layout.first_audio_input + c, inputs, c);
    }
    for (uint32_t c = 0; c < layout.audio_outputs; ++c) {
        next_port();
        write_audio_port(out, uri, layout.first_audio_output + c, outputs, c);
    }
    // Without a MIDI port the last audio or control port is still open; this closes it and ends
    // the plug-in's statement.
    if (!layout.has_midi_input) {
        out << "    ] .\n";
        return out.str();
    }
    next_port();
    out << "        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent ;\n"
        << "        lv2:designation lv2:control ;\n";
    // Without voices the plug-in is played by its controls, so a host may leave the MIDI port
    // unconnected.
    if (!voices) out << "        lv2:portProperty lv2:connectionOptional ;\n";
    out << "        lv2:index " << layout.midi_input << " ;\n"
        << "        lv2:symbol \"midi_in\" ;\n"
        << "        lv2:name \"MIDI in\" ;\n"
        << "    ] .\n";
    return out.str();
}

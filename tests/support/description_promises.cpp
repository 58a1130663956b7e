/*
 * Holds an instrument to what its description promises and gathers each breach as a line of text.
 * The parameters are checked first, then the generated Turtle is parsed and compared with the port
 * layout, then the stepped controls are driven through the normalised mapping, and last a block is
 * rendered. The checks share one collector, passed by reference; if it is still empty at the end,
 * no breach was found. A separate entry point reports the reasons to refuse the description itself
 * and needs no instrument.
 */
#include "description_promises.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "float_mode.h"
#include "instrument.h"
#include "lv2_description.h"
#include "lv2_plugin_uri.h"
#include "lv2_port_layout.h"
#include "lv2_version.h"
#include "parameter_mapping.h"
#include "port_symbols.h"
#include "turtle_statements.h"

namespace {

const std::string lv2_ns = "http://lv2plug.in/ns/lv2core#";

class Breaches {
public:
    // The attribute counts the implicit this as argument 1, so the format is 2 and its values
    // start at 3. A line over 1023 characters is cut by vsnprintf.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

void check_parameters(const Instrument& instrument, Breaches& breaches)
{
    std::set<std::string> symbols, names;
    for (int p = 0; p < instrument.parameter_count(); ++p) {
        const ParameterInfo& info = instrument.parameter(p);
        if (!is_c_identifier(info.symbol.c_str()) || is_port_symbol(info.symbol))
            breaches.add("parameter %d \"%s\": symbol \"%s\" is not a C identifier of a parameter", p,
                         info.name.c_str(), info.symbol.c_str());
        // insert() gives false for a value already in the set, so the first holder passes and each
        // later one is reported: three equal symbols give two lines.
        if (!symbols.insert(info.symbol).second)
            breaches.add("parameter %d \"%s\": symbol \"%s\" repeats", p, info.name.c_str(), info.symbol.c_str());
        if (!names.insert(info.name).second) breaches.add("parameter %d: name \"%s\" repeats", p, info.name.c_str());
        // Written as a negated range test so that a NaN initial value, which fails both
        // comparisons, is a breach too.
        if (!info.output && !(info.init >= info.min && info.init <= info.max))
            breaches.add("parameter %d \"%s\": initial value %g outside %g .. %g", p, info.name.c_str(),
                         double{info.init}, double{info.min}, double{info.max});
    }
}

using PortRecord = std::map<std::string, std::string>;  // lv2 predicate (without the namespace) -> object

// Each anonymous node with an lv2:index is a port, by its index.
std::map<int, PortRecord> ports_of(const TurtleReading& reading, Breaches& breaches)
{
    // The statements of a node are gathered by its subject first, so an index is looked for only
    // when the node's record is complete.
    std::map<std::string, PortRecord> nodes;
    for (const TurtleStatement& s : reading.statements)
        if (s.blank_subject && s.predicate.compare(0, lv2_ns.size(), lv2_ns) == 0)
            nodes[s.subject][s.predicate.substr(lv2_ns.size())] = s.object;
    std::map<int, PortRecord> ports;
    for (const auto& [node, record] : nodes) {
        const auto index = record.find("index");
        if (index == record.end()) continue;
        // emplace keeps the record already there, so a second node with the same index is reported
        // but not checked further.
        if (!ports.emplace(std::atoi(index->second.c_str()), record).second)
            breaches.add("Turtle: port index %s repeats", index->second.c_str());
    }
    return ports;
}

// Gives the object of the first match. A missing statement gives "(none)", which callers compare
// like any other text, so it shows as a difference.
std::string object_of(const TurtleReading& reading, const std::string& subject, const std::string& predicate)
{
    for (const TurtleStatement& s : reading.statements)
        if (!s.blank_subject && s.subject == subject && s.predicate == predicate) return s.object;
    return "(none)";
}

void check_bundle(const Instrument& instrument, Breaches& breaches)
{
    // The manifest is only parsed for errors, so the two file names given here are compared with
    // nothing.
    const TurtleReading manifest = read_turtle(lv2_manifest("plugin.so", "plugin.ttl"));
    for (const std::string& error : manifest.errors) breaches.add("manifest.ttl: %s", error.c_str());
    const TurtleReading description = read_turtle(lv2_plugin_description(instrument));
    for (const std::string& error : description.errors) breaches.add("plug-in description: %s", error.c_str());
    // The statements may be incomplete after a parse error, and comparing them would add breaches
    // that only follow from it. Manifest errors do not stop the check, as nothing below reads the
    // manifest.
    if (!description.errors.empty()) return;

    const std::string uri = lv2_plugin_uri();
    if (object_of(description, uri, "http://usefulinc.com/ns/doap#name") != Instrument::name())
        breaches.add("Turtle: the plug-in's name reads back otherwise");
    if (object_of(description, uri, "http://www.w3.org/2000/01/rdf-schema#comment") != instrument.description())
        breaches.add("Turtle: the plug-in's description reads back otherwise");

    const Lv2PortLayout layout(instrument);
    const std::map<int, PortRecord> ports = ports_of(description, breaches);
    // The keys are unique and sorted, so the right count and the right last key together rule out
    // gaps in indices from 0. With 5 ports, the indices 0, 1, 2, 3, 5 have the right count but are
    // caught by the last key.
    if (ports.size() != layout.count || (!ports.empty() && ports.rbegin()->first != static_cast<int>(layout.count) - 1))
        breaches.add("Turtle: %zu ports, the layout has %u", ports.size(), layout.count);
    std::set<std::string> symbols;
    for (const auto& [index, record] : ports) {
        // A missing key gives an empty string, so two ports without a symbol count as a repeat.
        // The capture gives the structured binding a name of its own because C++17 does not let a
        // lambda capture the binding directly.
        const auto value = [&record = record](const char* key) {
            const auto found = record.find(key);
            return found == record.end() ? std::string() : found->second;
        };
        if (!symbols.insert(value("symbol")).second)
            breaches.add("Turtle: port %d's symbol \"%s\" repeats", index, value("symbol").c_str());
        if (index < static_cast<int>(layout.controls)) {
            const ParameterInfo& info = layout.control_ports[static_cast<size_t>(index)];
            if (value("symbol") != info.symbol || value("name") != info.name)
                breaches.add("Turtle: port %d reads back as \"%s\" \"%s\", not \"%s\" \"%s\"", index,
                             value("symbol").c_str(), value("name").c_str(), info.symbol.c_str(), info.name.c_str());
        }
        // The range is read from the Turtle text, not from ParameterInfo, so the numbers as
        // printed must agree with each other. strtod gives 0 for a missing minimum or maximum.
        if (!value("default").empty()) {
            const double at = std::strtod(value("default").c_str(), nullptr);
            const double low = std::strtod(value("minimum").c_str(), nullptr);
            const double high = std::strtod(value("maximum").c_str(), nullptr);
            if (!(at >= low && at <= high))
                breaches.add("Turtle: port %d \"%s\": default %s outside %s .. %s", index, value("symbol").c_str(),
                             value("default").c_str(), value("minimum").c_str(), value("maximum").c_str());
        }
    }
}

// The grid numbers tried: the first and last 64 of 0 .. steps, and 64 on
// either side of the one nearest zero. Counted by offset: past 2^53 a double
// steps by more than 1.
std::vector<double> grid_numbers(double steps, double nearest_zero)
{
    // With 1000 steps and zero at 500, the runs are 0 .. 63, 937 .. 1000 and 436 .. 564. The
    // limits of 64 and steps - 64 keep the runs from overlapping; with 10 steps only the first
    // adds numbers, 0 .. 10.
    std::vector<double> numbers;
    const auto run = [&](double from, double to) {
        from = std::max(from, 0.0);
        to = std::min(to, steps);
        // 129 is the length of the longest run, the middle one with 64 on either side.
        for (int k = 0; k < 129 && from + k <= to; ++k) numbers.push_back(from + k);
    };
    run(0, 63);
    run(std::max(64.0, steps - 63), steps);
    run(std::max(64.0, nearest_zero - 64), std::min(steps - 64, nearest_zero + 64));
    return numbers;
}

// Grid value min + n * step (counted as the check counts them) is reached
// when the mapping gives the float nearest to it, or a value within the
// rounding the check allows (a thousandth of a step). The mapping's own snap
// to zero (a value within one step of zero, or below a hundred-thousandth
// of the span) is its arithmetic, which the check leaves as it is where zero
// is on the grid, and a grid of more steps than a normalised float tells
// apart (2^23) cannot be reached value by value: neither is a breach. The
// first value missed is the breach.
void check_grid(Instrument& instrument, int p, Breaches& breaches)
{
    const ParameterInfo& info = instrument.parameter(p);
    // Without a positive step there is no grid, and the divisions below need one.
    if (info.output || !(info.step > 0.0f)) return;
    const ControlRange range{info.min, info.max, info.step};
    const float span = info.max - info.min;
    const double step = info.step;
    // Rounded down: a range of 0 .. 1 with step 0.3 has 3 steps, and its last grid value is 0.9.
    const double steps = std::floor(std::fabs(static_cast<double>(span)) / step);
    const double nearest_zero = std::round(-static_cast<double>(info.min) / step);
    for (const double n : grid_numbers(steps, nearest_zero)) {
        const double grid = static_cast<double>(info.min) + n * step;
        // For -1 .. 1 with step 0.25, the values -0.25, 0 and 0.25 are passed over, and -0.5 and
        // 0.5 are tried.
        if (steps > 8388608.0 || std::fabs(grid) < step * (1 + 1e-3) ||
            std::fabs(grid) < 1e-5 * std::fabs(static_cast<double>(span)))
            continue;
        const auto wanted = static_cast<float>(grid);
        const float x = normalised_from_control_value(range, wanted);
        // Away first: a normalised value equal to the one read changes nothing.
        instrument.set_value(p, x < 0.5f ? info.max : info.min);
        instrument.set_normalised(p, x);
        const float got = instrument.value(p);
        // The distance is taken in double from the unrounded grid value: a step of 0.5 allows
        // 0.0005. The negation makes a NaN read back a breach.
        if (got != wanted && !(std::fabs(static_cast<double>(got) - grid) <= step * 1e-3))
            return breaches.add("control %d \"%s\" (%.9g .. %.9g, step %.9g): grid value %.9g (step %.0f of %.0f) "
                                "through normalised %.9g gives %.9g",
                                p, info.name.c_str(), double{info.min}, double{info.max}, step, grid, n, steps,
                                double{x}, double{got});
    }
}

void check_block(Instrument& instrument, Breaches& breaches)
{
    constexpr int frames = 64;
    std::vector<std::vector<float>> in(static_cast<size_t>(instrument.num_inputs()), std::vector<float>(frames, 0.25f));
    std::vector<std::vector<float>> out(static_cast<size_t>(instrument.num_outputs()), std::vector<float>(frames));
    // The pointers stay good because no channel is resized after they are taken.
    std::vector<float*> ins, outs;
    for (auto& channel : in) ins.push_back(channel.data());
    for (auto& channel : out) outs.push_back(channel.data());
    const unsigned char note_on[] = {0x90, 60, 100};
    const BlockEvent events[] = {BlockEvent::midi_message(7, note_on, 3)};
    // Processing leaves flush-to-zero set on its thread, which would change
    // how the next description's check reads denormal values: undone after.
    const DenormalMode audio_thread(true);
    instrument.activate(48000, frames);
    instrument.process(frames, ins.data(), outs.data(), events, 1);
    instrument.deactivate();
    // A channel gives one line at most, however many of its samples are NaN or infinite.
    for (size_t c = 0; c < out.size(); ++c)
        if (!std::all_of(out[c].begin(), out[c].end(), [](float s) { return std::isfinite(s); }))
            breaches.add("output %zu: a sample is not finite", c);
}

}  // namespace

std::vector<std::string> build_refusals()
{
    std::vector<std::string> problems = Instrument::description_problems();
    Lv2Version version{};
    // Only whether the version converts matters; the converted value is not used.
    if (!lv2_version(Instrument::version(), &version))
        problems.push_back(std::string(Instrument::name()) + ": version \"" + Instrument::version() +
                           "\" is not one LV2 carries");
    return problems;
}

std::vector<std::string> broken_promises(Instrument& instrument)
{
    Breaches breaches;
    check_parameters(instrument, breaches);
    check_bundle(instrument, breaches);
    // The grid tries do not put the control values back, so this comes before the block check,
    // which does not depend on initial values.
    for (int p = 0; p < instrument.control_parameter_count(); ++p) check_grid(instrument, p, breaches);
    check_block(instrument, breaches);
    return breaches.lines;
}

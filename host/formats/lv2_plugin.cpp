/*
 * Hosts one LV2 plug-in through lilv: finds it, sorts its ports into controls and buffers, renders
 * blocks, and reads and writes presets as Turtle. The constructor runs load, whose steps (find,
 * check features, describe ports, instantiate) each need what the earlier ones left. Control
 * values live in port_values_, whose floats the instance is connected to, so setting a control or
 * restoring a preset writes there and the next run sees it. MIDI gathers in pending_events_ until
 * process copies it into an atom port and empties the queue. The world owns the descriptions that
 * plugin_ points into, so it is freed last.
 */
#include "lv2_plugin.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include "contained_call.h"
#include "host_error.h"
#include "input_file.h"
#include "plugin_location.h"
#include "text.h"

namespace {

// The starting size of each atom port's buffer, 65536 bytes. process enlarges an input that needs
// more; outputs keep this size.
constexpr size_t sequence_bytes = 1 << 16;
// A saved preset's subject is the file itself, written "<>" (lilv writes a
// subject relative to the base, here the same URI). A host resolves it
// against the file it reads (jalv -l and lilv_state_new_from_file by its
// path, a bundle through its manifest's rdfs:seeAlso), so every preset file
// has a URI of its own, and a copied or renamed one stays whole.
constexpr const char* preset_document = "file:///preset.ttl";
// lilv writes the preset with these prefixes but without declaring them;
// declared, the file is Turtle that any LV2 host reads.
constexpr const char* preset_prefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A node made here and freed with it.
class Node {
public:
    Node(LilvWorld* world, const char* uri) : node_(lilv_new_uri(world, uri)) {}
    // Takes over a node that the caller of lilv has to free; it may be null, which the conversion
    // below lets callers test. A node that lilv keeps, such as a plug-in's URI, must not be
    // wrapped, or it would be freed twice.
    explicit Node(LilvNode* node) : node_(node) {}
    ~Node() { lilv_node_free(node_); }
    // A copy would free the same node a second time.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    operator const LilvNode*() const { return node_; }

private:
    LilvNode* node_;
};

// Serd and lilv report a damaged file on standard error themselves; the
// host says what went wrong in its own words instead.
class QuietStandardError {
public:
    // Redirects the descriptor itself, so it silences C code that writes to stderr, but also every
    // other thread of the process for as long as the object lives. Keep its scope small.
    QuietStandardError() : saved_(::dup(STDERR_FILENO))
    {
        // When the null device cannot be opened, the messages simply stay visible.
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            ::dup2(null_fd, STDERR_FILENO);
            ::close(null_fd);
        }
    }
    ~QuietStandardError()
    {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// The text after the last "#", "/" or ":": "urn:example:amp" gives "amp". Without any of these the
// whole text comes back, and a URI that ends in one gives an empty string.
std::string last_part(const std::string& uri)
{
    const size_t cut = uri.find_last_of("#/:");
    return cut == std::string::npos ? uri : uri.substr(cut + 1);
}

// Null gives an empty text, and a URI that is not a file's is returned as it stands, so messages
// and facts still have something to show.
std::string path_of_uri(const LilvNode* node)
{
    if (!node) return "";
    char* path = lilv_file_uri_parse(lilv_node_as_uri(node), nullptr);
    if (!path) return lilv_node_as_uri(node);
    std::string result = path;
    // lilv allocated the path, so it is released with lilv_free once it has been copied.
    lilv_free(path);
    return result;
}

// The separator goes in front of a part once there is text before it: "a" and "b" with ", " give
// "a, b", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// The symbol of a unit from LV2's units vocabulary when its description is
// not loaded.
std::string unit_symbol(LilvWorld* world, const LilvNode* unit)
{
    if (!unit) return "";
    Node symbol_property(world, LV2_UNITS__symbol);
    // A symbol in the loaded data wins over the table below, so a plug-in that describes its own
    // unit is shown in its own terms.
    if (LilvNode* symbol = lilv_world_get(world, unit, symbol_property, nullptr)) {
        std::string text = lilv_node_as_string(symbol);
        lilv_node_free(symbol);
        return text;
    }
    // A unit described in place, without a URI, has no name to look up.
    if (!lilv_node_is_uri(unit)) return "";
    static const struct {
        const char* name;
        const char* symbol;
    } known[] = {{"hz", "Hz"},       {"khz", "kHz"},  {"mhz", "MHz"}, {"db", "dB"},   {"s", "s"},
                 {"ms", "ms"},       {"min", "min"},  {"pc", "%"},    {"cent", "ct"}, {"semitone12TET", "semi"},
                 {"bpm", "BPM"},     {"oct", "oct"},  {"degree", "deg"}, {"frame", "frames"}, {"beat", "beats"},
                 {"midiNote", "note"}, {"coef", ""}, {"m", "m"},       {"cm", "cm"},   {"km", "km"}};
    // The table is searched by the end of the unit's URI: one that ends in "pc" gives "%". A unit
    // that is not in the table shows that last part itself.
    const std::string name = last_part(lilv_node_as_uri(unit));
    for (const auto& entry : known)
        if (name == entry.name) return entry.symbol;
    return name;
}

// The tolerance is a thousandth of the asked value, but no less than 0.001: for 2000 a difference
// above 2 counts, for 0.5 one above 0.001. This hides the rounding of a double to the port's
// float.
bool differs_noticeably(double asked, double held)
{
    return std::fabs(asked - held) > 1e-3 * std::fmax(1.0, std::fabs(asked));
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double rounded_half_away(double value) { return value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5); }

}  // namespace

Lv2Plugin::Lv2Plugin(const Lv2Choice& choice, int sample_rate, int block_size)
    : block_size_(block_size), block_option_(block_size), rate_option_(static_cast<float>(sample_rate))
{
    world_ = lilv_world_new();
    try {
        load(choice, sample_rate);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        release();
        throw;
    }
}

void Lv2Plugin::load(const Lv2Choice& choice, int sample_rate)
{
    // With a bundle given, that bundle alone is loaded into the world; otherwise everything in the
    // search folders is. find_plugin then chooses among whatever was loaded.
    if (!choice.bundle.empty()) {
        const std::string failure = "cannot load LV2 bundle " + quoted(choice.bundle);
        char real[PATH_MAX];
        // A file URI needs an absolute path, so a relative bundle path and symbolic links are
        // resolved first.
        if (!::realpath(choice.bundle.c_str(), real)) throw HostError(failure + ": " + std::strerror(errno));
        struct stat info {};
        // lilv_world_load_bundle returns no result, so a folder that is not a bundle has to be
        // noticed here.
        if (::stat((std::string(real) + "/manifest.ttl").c_str(), &info) != 0)
            throw HostError(failure + ": it has no manifest.ttl");
        // The slash at the end marks the URI as a folder; without it, relative names in the
        // manifest would resolve against the parent folder.
        Node bundle(lilv_new_file_uri(world_, nullptr, (std::string(real) + "/").c_str()));
        lilv_world_load_bundle(world_, bundle);
        searched_ = {choice.bundle};
    } else {
        searched_ = lv2_search_folders();
        Node path(lilv_new_string(world_, joined(searched_, ":").c_str()));
        // The path must be set before lilv_world_load_all, which reads it.
        lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
        lilv_world_load_all(world_);
    }
    // The pointer belongs to the world and stays valid until release frees that.
    plugin_ = find_plugin(choice);
    uri_ = lilv_node_as_uri(lilv_plugin_get_uri(plugin_));
    Node name(lilv_plugin_get_name(plugin_));
    name_ = name ? lilv_node_as_string(name) : last_part(uri_);
    // Verified before the ports are described, because describe_ports turns port symbols into
    // strings without testing for null.
    if (!lilv_plugin_verify(plugin_))
        throw HostError("the LV2 plug-in " + quoted(uri_) + " has an incomplete description (no binary, ports "
                        "without a symbol, or the like)");
    // Missing features are reported by name before any of the plug-in's code runs. The ports must
    // be described before instantiate, which connects the controls and buffers collected from
    // them.
    check_features();
    describe_ports();
    instantiate(sample_rate);
}

Lv2Plugin::~Lv2Plugin() { release(); }

// Serves both the destructor and a constructor that failed halfway, so there may be no instance
// yet. The order matters: deactivate, free the instance, then free the world that holds its
// description.
void Lv2Plugin::release()
{
    if (instance_) {
        if (active_) lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
        instance_ = nullptr;
    }
    lilv_world_free(world_);
    world_ = nullptr;
}

// An exact URI wins at once. Otherwise plug-ins whose name or last URI part matches are gathered,
// and the choice stands if there is just one: "amp" finds "urn:a:amp", but is ambiguous when
// "urn:b:amp" is loaded too.
const LilvPlugin* Lv2Plugin::find_plugin(const Lv2Choice& choice)
{
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    const std::string where = choice.bundle.empty() ? "in the LV2 folders (" + joined(searched_, ", ") + ")"
                                                    : "in the bundle " + quoted(choice.bundle);
    std::vector<const LilvPlugin*> found;
    std::vector<std::string> uris;
    LILV_FOREACH (plugins, i, all) {
        const LilvPlugin* plugin = lilv_plugins_get(all, i);
        const std::string uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
        uris.push_back(uri);
        // With no plug-in asked for, each one loaded is a candidate, so a bundle that holds a
        // single plug-in needs no further choice.
        if (choice.plugin.empty()) {
            found.push_back(plugin);
            continue;
        }
        if (uri == choice.plugin) return plugin;
        Node name(lilv_plugin_get_name(plugin));
        if ((name && same_text(lilv_node_as_string(name), choice.plugin)) || same_text(last_part(uri), choice.plugin))
            found.push_back(plugin);
    }
    if (found.size() == 1) return found.front();
    if (choice.plugin.empty())
        throw HostError(found.empty() ? "no LV2 plug-in " + where
                                      : "the bundle " + quoted(choice.bundle) + " holds " +
                                            std::to_string(found.size()) + " plug-ins (" + joined(uris, ", ") +
                                            "); choose one with --lv2 URI");
    if (found.empty()) throw HostError("no LV2 plug-in " + quoted(choice.plugin) + " " + where);
    std::vector<std::string> matching;
    for (const LilvPlugin* plugin : found) matching.push_back(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    throw usage_error("LV2 plug-in " + quoted(choice.plugin) + " is ambiguous: it matches " +
                      joined(matching, ", ") + "; give the URI");
}

void Lv2Plugin::check_features()
{
    // Features a plug-in may require without being refused. One that carries data also needs an
    // entry in features_, which instantiate fills; adding its URI here alone would let the plug-in
    // load without that data.
    static const char* const supported[] = {LV2_URID__map,         LV2_URID__unmap,          LV2_OPTIONS__options,
                                            LV2_BUF_SIZE__boundedBlockLength, LV2_CORE__hardRTCapable,
                                            LV2_CORE__isLive,      LV2_CORE__inPlaceBroken};
    std::vector<std::string> missing;
    // This collection belongs to the caller and is freed before the throw below; the missing URIs
    // have been copied by then.
    LilvNodes* required = lilv_plugin_get_required_features(plugin_);
    LILV_FOREACH (nodes, i, required) {
        const std::string feature = lilv_node_as_uri(lilv_nodes_get(required, i));
        bool known = false;
        for (const char* uri : supported) known = known || feature == uri;
        if (!known) missing.push_back(feature);
    }
    lilv_nodes_free(required);
    if (!missing.empty())
        throw HostError("the LV2 plug-in " + quoted(uri_) + " needs what this host does not give: " +
                        joined(missing, ", "));
}

// Goes through the ports once and sorts each into controls_, an audio list, an own CV buffer or an
// atom buffer. A port of another kind is accepted only if its connection is optional.
void Lv2Plugin::describe_ports()
{
    const uint32_t count = lilv_plugin_get_num_ports(plugin_);
    // One float for each port, indexed by port number and not by control. instantiate hands the
    // plug-in pointers into this vector, so it must not be resized afterwards.
    port_values_.assign(count, 0.0f);
    std::vector<float> minimum(count), maximum(count), initial(count);
    // lilv writes NaN for a bound or default the description does not give, hence the tests for
    // NaN below.
    lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), initial.data());

    Node input(world_, LV2_CORE__InputPort), control(world_, LV2_CORE__ControlPort);
    Node audio(world_, LV2_CORE__AudioPort), cv(world_, LV2_CORE__CVPort), atom(world_, LV2_ATOM__AtomPort);
    Node midi_event(world_, LV2_MIDI__MidiEvent), optional(world_, LV2_CORE__connectionOptional);
    Node integer(world_, LV2_CORE__integer), toggled(world_, LV2_CORE__toggled);
    Node enumeration(world_, LV2_CORE__enumeration), trigger(world_, LV2_PORT_PROPS__trigger);
    Node logarithmic(world_, LV2_PORT_PROPS__logarithmic), range_steps(world_, LV2_PORT_PROPS__rangeSteps);
    Node unit_property(world_, LV2_UNITS__unit);

    for (uint32_t p = 0; p < count; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
        const bool is_input = lilv_port_is_a(plugin_, port, input);
        const auto known = [](float value) { return std::isnan(value) ? std::nullopt : std::optional<double>(value); };
        if (lilv_port_is_a(plugin_, port, control)) {
            // The value before anything is set: the default, else the minimum, else 0. A port with
            // no default and a minimum of -12 starts at -12.
            port_values_[p] = !std::isnan(initial[p]) ? initial[p] : !std::isnan(minimum[p]) ? minimum[p] : 0.0f;
            Control c;
            c.port = p;
            Node name(lilv_port_get_name(plugin_, port));
            c.description.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
            c.description.name = name ? lilv_node_as_string(name) : c.description.symbol;
            Node unit(lilv_port_get(plugin_, port, unit_property));
            c.description.unit = unit_symbol(world_, unit);
            c.description.minimum = known(minimum[p]);
            c.description.maximum = known(maximum[p]);
            if (!is_input) {
                // An output control port: a meter, with neither steps nor
                // an initial value a host could set.
                c.description.kind = ControlKind::meter;
                controls_.push_back(std::move(c));
                continue;
            }
            c.description.initial = known(initial[p]);
            c.integer = lilv_port_has_property(plugin_, port, integer);
            c.toggled = lilv_port_has_property(plugin_, port, toggled);
            // A logarithmic scale is used only when both bounds are above zero, since normalised
            // and set_normalised divide by the minimum and take logarithms or powers of the ratio.
            // A port from 0 to 20000 is treated as linear even if marked logarithmic.
            c.logarithmic = lilv_port_has_property(plugin_, port, logarithmic) && c.description.minimum &&
                            c.description.maximum && *c.description.minimum > 0 && *c.description.maximum > 0;
            // A port without scale points gives null here and keeps an empty list.
            if (LilvScalePoints* points = lilv_port_get_scale_points(plugin_, port)) {
                LILV_FOREACH (scale_points, i, points) {
                    const LilvScalePoint* point = lilv_scale_points_get(points, i);
                    c.scale_points.push_back({lilv_node_as_string(lilv_scale_point_get_label(point)),
                                              lilv_node_as_float(lilv_scale_point_get_value(point))});
                }
                lilv_scale_points_free(points);
            }
            Node steps(lilv_port_get(plugin_, port, range_steps));
            // rangeSteps counts values, both ends included: 11 steps from 0 to 10 are (10 - 0) /
            // (11 - 1) = 1 apart. Fewer than 2 would divide by zero or give a negative step, so
            // they are ignored. A step of 0 means that no step is known.
            if (c.toggled || c.integer)
                c.description.step = 1.0;
            else if (steps && lilv_node_as_int(steps) >= 2 && c.description.minimum && c.description.maximum)
                c.description.step = (*c.description.maximum - *c.description.minimum) / (lilv_node_as_int(steps) - 1);
            else
                c.description.step = 0.0;
            // Toggled is tested before enumeration, so an on/off port that also has labelled
            // values stays a button or check button.
            if (c.toggled)
                c.description.kind = lilv_port_has_property(plugin_, port, trigger) ? ControlKind::button
                                                                                   : ControlKind::check_button;
            else if (lilv_port_has_property(plugin_, port, enumeration))
                c.description.kind = ControlKind::list;
            controls_.push_back(std::move(c));
        } else if (lilv_port_is_a(plugin_, port, audio) || lilv_port_is_a(plugin_, port, cv)) {
            // For audio only the port number is kept, as process connects the caller's buffers. CV
            // ports are not offered to the caller: inputs read a buffer of zeros, and outputs
            // write to one that is not read. Both hold block_size_ samples.
            if (lilv_port_is_a(plugin_, port, audio))
                (is_input ? audio_inputs_ : audio_outputs_).push_back(p);
            else
                (is_input ? silent_inputs_ : scratch_outputs_)
                    .push_back({p, std::vector<float>(static_cast<size_t>(block_size_), 0.0f)});
        } else if (lilv_port_is_a(plugin_, port, atom)) {
            // Storage in 64-bit words gives the buffer the 8-byte alignment that atoms need.
            AtomBuffer buffer{p, std::vector<uint64_t>(sequence_bytes / sizeof(uint64_t), 0)};
            if (is_input) {
                // The first atom input that supports MIDI events receives the MIDI. The number
                // kept is its position in atom_inputs_, taken before the buffer is added, and not
                // its port number: port 5 as the first atom input gives 0.
                if (midi_input_ < 0 && lilv_port_supports_event(plugin_, port, midi_event))
                    midi_input_ = static_cast<int>(atom_inputs_.size());
                atom_inputs_.push_back(std::move(buffer));
            } else {
                atom_outputs_.push_back(std::move(buffer));
            }
        } else if (!lilv_port_has_property(plugin_, port, optional)) {
            throw HostError("the LV2 plug-in " + quoted(uri_) + " has a port of a kind this host does not know (" +
                            lilv_node_as_string(lilv_port_get_symbol(plugin_, port)) + ")");
        }
    }
}

void Lv2Plugin::instantiate(int sample_rate)
{
    const LV2_URID int_type = uris_.id(LV2_ATOM__Int);
    // The entries point at members, not copies, so the values stay readable for as long as the
    // plug-in object lives. The entry of zeros ends the list.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, uris_.id(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), int_type, &block_option_},
        {LV2_OPTIONS_INSTANCE, 0, uris_.id(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), int_type,
         &min_block_option_},
        {LV2_OPTIONS_INSTANCE, 0, uris_.id(LV2_PARAMETERS__sampleRate), sizeof(float), uris_.id(LV2_ATOM__Float),
         &rate_option_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    map_feature_ = {LV2_URID__map, uris_.map()};
    unmap_feature_ = {LV2_URID__unmap, uris_.unmap()};
    options_feature_ = {LV2_OPTIONS__options, options_.data()};
    bounded_block_feature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // The list ends with a null pointer and refers to members, because saving and restoring state
    // pass it to the plug-in again long after this call.
    features_ = {&map_feature_, &unmap_feature_, &options_feature_, &bounded_block_feature_, nullptr};

    // A trial run in a child: the module is loaded, instantiated and freed there, and a crash or
    // refusal comes back as a HostError. Nothing of the probe remains in this process, so the
    // plug-in is instantiated again below.
    run_contained(
        [&] {
            LilvInstance* probe = lilv_plugin_instantiate(plugin_, sample_rate, features_.data());
            if (!probe) throw HostError("the LV2 plug-in " + quoted(uri_) + " could not be instantiated");
            lilv_instance_free(probe);
            return std::string();
        },
        "the module " + quoted(path_of_uri(lilv_plugin_get_library_uri(plugin_))) + " of the LV2 plug-in " +
            quoted(uri_),
        "while loading");
    instance_ = lilv_plugin_instantiate(plugin_, sample_rate, features_.data());
    // Success in the child does not ensure success here, so the result is tested again.
    if (!instance_) throw HostError("the LV2 plug-in " + quoted(uri_) + " could not be instantiated");

    // From here on the plug-in reads its controls from port_values_ and writes its meters there;
    // no further call is needed when a value changes.
    for (const Control& c : controls_) lilv_instance_connect_port(instance_, c.port, &port_values_[c.port]);
    for (uint32_t p = 0; p < port_values_.size(); ++p) {
        // controls_ holds meters as well as inputs, so this is true for either, and the loop
        // connects just the ports that are not controls.
        const bool input_control = std::any_of(controls_.begin(), controls_.end(),
                                               [&](const Control& c) { return c.port == p; });
        if (!input_control) lilv_instance_connect_port(instance_, p, &port_values_[p]);
    }
    // The instance keeps these addresses and process does not renew them, so the sample vectors
    // must keep their size.
    for (SampleBuffer& buffer : silent_inputs_) lilv_instance_connect_port(instance_, buffer.port, buffer.samples.data());
    for (SampleBuffer& buffer : scratch_outputs_)
        lilv_instance_connect_port(instance_, buffer.port, buffer.samples.data());
}

std::vector<std::pair<std::string, std::string>> Lv2Plugin::facts()
{
    std::vector<std::pair<std::string, std::string>> facts = {
        {"URI", uri_},
        {"bundle", path_of_uri(lilv_plugin_get_bundle_uri(plugin_))},
        {"binary", path_of_uri(lilv_plugin_get_library_uri(plugin_))},
    };
    // Class and author are added only when the description gives them, so a reader of the list
    // must not count on fixed positions.
    if (const LilvPluginClass* plugin_class = lilv_plugin_get_class(plugin_))
        facts.push_back({"class", lilv_node_as_string(lilv_plugin_class_get_label(plugin_class))});
    Node author(lilv_plugin_get_author_name(plugin_));
    if (author) facts.push_back({"author", lilv_node_as_string(author)});
    std::vector<std::string> required;
    LilvNodes* features = lilv_plugin_get_required_features(plugin_);
    LILV_FOREACH (nodes, i, features) required.push_back(lilv_node_as_uri(lilv_nodes_get(features, i)));
    lilv_nodes_free(features);
    facts.push_back({"requires", required.empty() ? "nothing" : joined(required, ", ")});
    facts.push_back({"audio", std::to_string(audio_inputs_.size()) + " inputs, " +
                                  std::to_string(audio_outputs_.size()) + " outputs"});
    facts.push_back({"MIDI input", midi_input_ >= 0 ? "yes" : "no"});
    return facts;
}

// Clamps first, then rounds: for an integer port from 0 to 10, 12.7 becomes 10 and 3.5 becomes 4.
// The bounds are put in order because std::clamp is undefined when the lower one is the greater.
// Without both bounds nothing is clamped.
float Lv2Plugin::held_value(const Control& control, double value) const
{
    const ControlDescription& d = control.description;
    if (d.minimum && d.maximum) value = std::clamp(value, std::min(*d.minimum, *d.maximum), std::max(*d.minimum, *d.maximum));
    if (control.integer || control.toggled) value = rounded_half_away(value);
    return static_cast<float>(value);
}

// A label is shown only on an exact match with its scale point; any other value is written with
// five significant digits, so 0.123456 reads "0.12346".
std::string Lv2Plugin::value_text(const Control& control, float value) const
{
    for (const ScalePoint& point : control.scale_points)
        if (point.value == value) return point.label;
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", static_cast<double>(value));
    return text;
}

std::string Lv2Plugin::display(int index)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    return value_text(c, port_values_[c.port]);
}

// The position between minimum and maximum: -15 in a range from -60 to 0 gives 45 / 60 = 0.75. On
// a logarithmic scale from 20 to 20000, 200 gives log(10) / log(1000), a third.
double Lv2Plugin::normalised(int index)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    const double value = port_values_[c.port];
    const ControlDescription& d = c.description;
    // Without a usable range the plain value is returned; equal bounds would divide by zero.
    if (!d.minimum || !d.maximum || *d.minimum == *d.maximum) return value;
    if (c.logarithmic) return std::log(value / *d.minimum) / std::log(*d.maximum / *d.minimum);
    return (value - *d.minimum) / (*d.maximum - *d.minimum);
}

// The inverse of normalised: 0.5 on a logarithmic scale from 20 to 20000 gives 20 * 1000^0.5,
// about 632. A position above 1 ends at the maximum through held_value, which also rounds: on an
// integer port from 0 to 4, 0.3 becomes 1.2, then 1, and reads back as 0.25.
void Lv2Plugin::set_normalised(int index, double value)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    const ControlDescription& d = c.description;
    double v = value;
    if (d.minimum && d.maximum)
        v = c.logarithmic ? *d.minimum * std::pow(*d.maximum / *d.minimum, value)
                          : *d.minimum + value * (*d.maximum - *d.minimum);
    port_values_[c.port] = held_value(c, v);
}

// Returns nothing when the value was taken as asked, else the text of what is held instead: "12"
// on a port from 0 to 10 stores 10 and returns "10", or the label of 10 if it has one.
std::optional<std::string> Lv2Plugin::set_text(int index, const std::string& text)
{
    const Control& c = controls_[static_cast<size_t>(index)];
    std::optional<double> asked = parse_number(text);
    // Labels are tried only when the text is not a number, so a label that looks like a number
    // cannot be chosen by its text. If several labels match, the last one counts.
    if (!asked)
        for (const ScalePoint& point : c.scale_points)
            if (same_text(point.label, text)) asked = point.value;
    if (!asked) {
        std::vector<std::string> labels;
        for (const ScalePoint& point : c.scale_points) labels.push_back(point.label);
        throw HostError("parameter " + quoted(c.description.name) + " does not accept " + quoted(text) +
                        (labels.empty() ? ": it takes a number" : ": it takes a number or one of " + joined(labels, ", ")));
    }
    const float held = held_value(c, *asked);
    port_values_[c.port] = held;
    if (differs_noticeably(*asked, held)) return value_text(c, held);
    return std::nullopt;
}

// Meters are left out, so output values are neither saved in a preset nor overwritten by one.
const Lv2Plugin::Control* Lv2Plugin::control_of_symbol(const std::string& symbol) const
{
    for (const Control& c : controls_)
        if (c.description.symbol == symbol && c.description.kind != ControlKind::meter) return &c;
    return nullptr;
}

// lilv calls this for port values while it builds a state; self is the Lv2Plugin passed along with
// it. The pointer returned leads into port_values_ and must not be freed.
const void* Lv2Plugin::port_value(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto* plugin = static_cast<Lv2Plugin*>(self);
    const Control* c = plugin->control_of_symbol(symbol);
    if (!c) {
        *size = 0;
        *type = 0;
        // Null with size and type 0 tells lilv that there is no value for this symbol, as with a
        // meter.
        return nullptr;
    }
    *size = sizeof(float);
    *type = plugin->uris_.id(LV2_ATOM__Float);
    return &plugin->port_values_[c->port];
}

// The counterpart of port_value, called by lilv while a state is restored. Symbols this plug-in
// lacks and values of other types are passed over, so the rest of the preset still applies.
void Lv2Plugin::set_port_value(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto* plugin = static_cast<Lv2Plugin*>(self);
    const Control* c = plugin->control_of_symbol(symbol);
    if (!c || !value) return;
    double number;
    // The size is compared along with the type before the pointer is read, so a value shorter than
    // its type claims is not read past its end.
    if (type == plugin->uris_.id(LV2_ATOM__Float) && size == sizeof(float))
        number = *static_cast<const float*>(value);
    else if (type == plugin->uris_.id(LV2_ATOM__Double) && size == sizeof(double))
        number = *static_cast<const double*>(value);
    else if ((type == plugin->uris_.id(LV2_ATOM__Int) || type == plugin->uris_.id(LV2_ATOM__Bool)) &&
             size == sizeof(int32_t))
        number = *static_cast<const int32_t*>(value);
    else if (type == plugin->uris_.id(LV2_ATOM__Long) && size == sizeof(int64_t))
        number = static_cast<double>(*static_cast<const int64_t*>(value));
    else
        return;
    // Infinite values and NaN are dropped, as std::clamp would let NaN through. What remains is
    // clamped and rounded like a value set by hand.
    if (std::isfinite(number)) plugin->port_values_[c->port] = plugin->held_value(*c, number);
}

std::vector<unsigned char> Lv2Plugin::preset_bytes() { return labelled_preset_bytes(name_); }

std::vector<unsigned char> Lv2Plugin::labelled_preset_bytes(const std::string& label)
{
    // The state joins the control values, fetched through port_value, with whatever the plug-in
    // saves itself. The flags ask the plug-in for plain data that another machine can read. The
    // null arguments are folders for files, so none are offered.
    LilvState* state = lilv_state_new_from_instance(plugin_, instance_, uris_.map(), nullptr, nullptr, nullptr,
                                                    nullptr, port_value, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    if (!state) throw HostError("the LV2 plug-in " + quoted(uri_) + " gave no state to save");
    // Turtle is UTF-8 throughout; a file name need not be.
    lilv_state_set_label(state, valid_utf8(label).c_str());
    char* text = lilv_state_to_string(world_, uris_.map(), uris_.unmap(), state, preset_document, preset_document);
    lilv_state_free(state);
    if (!text) throw HostError("cannot write the LV2 plug-in's state as Turtle");
    const std::string turtle = std::string(preset_prefixes) + text;
    // The text is lilv's allocation and may go, since turtle already holds a copy.
    lilv_free(text);
    return {turtle.begin(), turtle.end()};
}

void Lv2Plugin::load_preset(const std::string& path)
{
    const std::vector<unsigned char> bytes = read_input_file(path, "cannot load preset");
    // A subject "<>" needs a base to resolve against; which one does not
    // matter, the preset is found by its class. Older files name their own.
    const std::string text = std::string("@base <") + preset_document + "> .\n" + std::string(bytes.begin(), bytes.end());
    LilvState* state = nullptr;
    {
        // Silence covers the parsing alone; standard error is back before the result is examined.
        QuietStandardError quiet;
        state = lilv_state_new_from_string(world_, uris_.map(), text.c_str());
    }
    // Builds the error and leaves the throw to the caller, so that the state can be freed first.
    const auto fail = [&](const std::string& reason) {
        return HostError("cannot load preset " + quoted(path) + ": " + reason);
    };
    if (!state) throw fail("not an LV2 preset (a Turtle file with a pset:Preset of control values)");
    const LilvNode* applies = lilv_state_get_plugin_uri(state);
    // Control symbols such as "gain" can occur in many plug-ins, so a preset is refused unless it
    // names this very URI; otherwise foreign values could be applied unnoticed.
    if (!applies || uri_ != lilv_node_as_uri(applies)) {
        // Copied before the state is freed, because the URI node belongs to the state.
        const std::string other = applies ? lilv_node_as_uri(applies) : "no plug-in";
        lilv_state_free(state);
        throw fail("it is for another plug-in (" + other + "), this plug-in is " + uri_);
    }
    // Sets the controls through set_port_value and gives the plug-in back the data it saved
    // itself.
    lilv_state_restore(state, instance_, set_port_value, this, 0, features_.data());
    lilv_state_free(state);
}

// Collects label and URI of the presets related to this plug-in, read anew at each call. Presets
// without a label are left out, as they could not be chosen by name.
std::vector<Lv2Plugin::PresetRecord> Lv2Plugin::preset_records()
{
    std::vector<PresetRecord> records;
    Node preset_class(world_, LV2_PRESETS__Preset);
    Node label_property(world_, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(plugin_, preset_class);
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // A manifest usually just points to the file that describes a preset, so that file must be
        // loaded before its label can be found.
        lilv_world_load_resource(world_, preset);
        Node label(lilv_world_get(world_, preset, label_property, nullptr));
        if (label) records.push_back({lilv_node_as_string(label), lilv_node_as_uri(preset)});
    }
    lilv_nodes_free(presets);
    // Sorted by byte values, so capitals come before small letters.
    std::sort(records.begin(), records.end(),
              [](const PresetRecord& a, const PresetRecord& b) { return a.label < b.label; });
    return records;
}

std::vector<std::string> Lv2Plugin::factory_presets()
{
    std::vector<std::string> labels;
    for (const PresetRecord& record : preset_records()) labels.push_back(record.label);
    return labels;
}

void Lv2Plugin::load_factory_preset(const std::string& name)
{
    const std::vector<PresetRecord> records = preset_records();
    std::vector<std::string> labels;
    for (const PresetRecord& record : records) labels.push_back(record.label);
    // labels was filled in the order of records, so a position in one is valid in the other.
    const PresetRecord& record = records[factory_preset_position(labels, name, name_)];
    // As hosts load one: the state lilv makes of the preset's description.
    Node preset(world_, record.uri.c_str());
    LilvState* state = lilv_state_new_from_world(world_, uris_.map(), preset);
    if (!state) throw HostError("the LV2 preset " + quoted(record.label) + " (" + record.uri + ") cannot be read");
    lilv_state_restore(state, instance_, set_port_value, this, 0, features_.data());
    lilv_state_free(state);
}

// Calling it twice is harmless: active_ keeps activate and deactivate paired, and tells release
// whether the instance must still be deactivated.
void Lv2Plugin::start()
{
    if (active_) return;
    lilv_instance_activate(instance_);
    active_ = true;
}

void Lv2Plugin::stop()
{
    if (!active_) return;
    lilv_instance_deactivate(instance_);
    active_ = false;
}

// Appends one event in the layout of an atom sequence: header, MIDI bytes, zeros up to a multiple
// of 8. Messages keep the order of the calls. Without a MIDI input, or with no bytes, nothing is
// queued.
void Lv2Plugin::queue_midi(const std::vector<unsigned char>& bytes)
{
    if (midi_input_ < 0 || bytes.empty()) return;
    LV2_Atom_Event event{};
    // Each queued message takes effect at the first frame of the next block.
    event.time.frames = 0;
    event.body.size = static_cast<uint32_t>(bytes.size());
    event.body.type = uris_.id(LV2_MIDI__MidiEvent);
    const auto* header = reinterpret_cast<const unsigned char*>(&event);
    pending_events_.insert(pending_events_.end(), header, header + sizeof event);
    pending_events_.insert(pending_events_.end(), bytes.begin(), bytes.end());
    // The next event must start on an 8-byte boundary. A 3-byte message after the 16-byte header
    // makes 19 bytes, and (19 + 7) & ~7 is 24; the event's own size stays 3.
    pending_events_.resize((pending_events_.size() + 7) & ~size_t{7}, 0);
}

// Renders one block. The caller gives a buffer for each audio port, in port order, and at most
// block_size_ frames, since the CV buffers hold no more and the plug-in was told that maximum.
void Lv2Plugin::process(float* const* inputs, float* const* outputs, int frames)
{
    // Audio ports are connected anew for each block because the caller may pass other buffers.
    for (size_t c = 0; c < audio_inputs_.size(); ++c) lilv_instance_connect_port(instance_, audio_inputs_[c], inputs[c]);
    for (size_t c = 0; c < audio_outputs_.size(); ++c) lilv_instance_connect_port(instance_, audio_outputs_[c], outputs[c]);
    const LV2_URID sequence_type = uris_.id(LV2_ATOM__Sequence);
    for (size_t i = 0; i < atom_inputs_.size(); ++i) {
        AtomBuffer& buffer = atom_inputs_[i];
        const bool midi = static_cast<int>(i) == midi_input_;
        // One queued 3-byte message needs 16 bytes of sequence header and 24 of event, 40 in all.
        // Atom inputs other than the MIDI one get an empty sequence.
        const size_t needed = sizeof(LV2_Atom_Sequence) + (midi ? pending_events_.size() : 0);
        // Growing may move the storage, so the port is connected only after this, at the end of
        // the loop.
        if (buffer.storage.size() * sizeof(uint64_t) < needed) buffer.storage.resize((needed + 7) / 8);
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.storage.data());
        sequence->atom.type = sequence_type;
        // An atom's size leaves out its own 8-byte header: for that one message it is 8 + 24 = 32,
        // not 40.
        sequence->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + (midi ? pending_events_.size() : 0));
        sequence->body.unit = 0;
        sequence->body.pad = 0;
        if (midi && !pending_events_.empty())
            std::memcpy(reinterpret_cast<unsigned char*>(sequence) + sizeof(LV2_Atom_Sequence), pending_events_.data(),
                        pending_events_.size());
        lilv_instance_connect_port(instance_, buffer.port, sequence);
    }
    const LV2_URID chunk_type = uris_.id(LV2_ATOM__Chunk);
    // Before a run, an output port's atom states how much room there is, here 65536 - 8 = 65528
    // bytes. The plug-in overwrites size and type with what it wrote, so both are set again for
    // every block.
    for (AtomBuffer& buffer : atom_outputs_) {
        auto* atom = reinterpret_cast<LV2_Atom*>(buffer.storage.data());
        atom->size = static_cast<uint32_t>(buffer.storage.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
        atom->type = chunk_type;
        lilv_instance_connect_port(instance_, buffer.port, atom);
    }
    lilv_instance_run(instance_, static_cast<uint32_t>(frames));
    // Cleared after the run, so that a message is not played again in the next block.
    pending_events_.clear();
}

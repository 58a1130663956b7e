/*
 * Reads the factory sounds of a CLAP plug-in out of the LV2 bundles that go with it. Each
 * candidate bundle is opened in a lilv world of its own, the plug-in is picked by name, and the
 * port values of its presets are collected through a callback. The first bundle that yields a
 * preset ends the search. Results are copied into strings and numbers before the world is freed.
 */
#include "clap_factory_presets.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>

#include "lv2_uri_map.h"
#include "plugin_location.h"

namespace {

bool is_bundle(const std::string& path)
{
    struct stat info {};
    return ::stat((path + "/manifest.ttl").c_str(), &info) == 0;
}

struct PortValues {
    const LilvPlugin* plugin;
    LilvWorld* world;
    Lv2UriMap* uris;
    std::vector<std::pair<std::string, double>>* values;
};

// Called by lilv for each port value of a state. The bytes are read only when type id and size
// agree, so 4 bytes tagged as a Double are dropped; so is a symbol the plug-in has no port for.
void keep_port_value(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type)
{
    auto* into = static_cast<PortValues*>(data);
    LilvNode* symbol_node = lilv_new_string(into->world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(into->plugin, symbol_node);
    lilv_node_free(symbol_node);
    if (!port || !value) return;
    Lv2UriMap& uris = *into->uris;
    double number;
    if (type == uris.id(LV2_ATOM__Float) && size == sizeof(float))
        number = *static_cast<const float*>(value);
    else if (type == uris.id(LV2_ATOM__Double) && size == sizeof(double))
        number = *static_cast<const double*>(value);
    else if ((type == uris.id(LV2_ATOM__Int) || type == uris.id(LV2_ATOM__Bool)) && size == sizeof(int32_t))
        number = *static_cast<const int32_t*>(value);
    else if (type == uris.id(LV2_ATOM__Long) && size == sizeof(int64_t))
        number = static_cast<double>(*static_cast<const int64_t*>(value));
    else
        return;
    // The value is stored under the port's name, not its symbol, because load_factory_preset()
    // looks controls up by name.
    LilvNode* name = lilv_port_get_name(into->plugin, port);
    if (name) into->values->emplace_back(lilv_node_as_string(name), number);
    lilv_node_free(name);
}

std::vector<ClapFactoryPreset> presets_of(const std::string& bundle_path, const std::string& plugin_name)
{
    std::vector<ClapFactoryPreset> presets;
    char real[PATH_MAX];
    // A file URI needs an absolute path, and lilv expects a bundle's URI to end in a slash. A path
    // that cannot be resolved gives no presets.
    if (!::realpath(bundle_path.c_str(), real)) return presets;
    Lv2UriMap uris;
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (std::string(real) + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LilvNode* preset_class = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label_property = lilv_new_uri(world, LILV_NS_RDFS "label");
    LILV_FOREACH (plugins, i, plugins) {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        LilvNode* name = lilv_plugin_get_name(plugin);
        const bool same = name && plugin_name == lilv_node_as_string(name);
        lilv_node_free(name);
        if (!same) continue;
        LilvNodes* related = lilv_plugin_get_related(plugin, preset_class);
        LILV_FOREACH (nodes, p, related) {
            const LilvNode* preset = lilv_nodes_get(related, p);
            // The preset's own data has to be loaded before its label and state can be found in
            // the world.
            lilv_world_load_resource(world, preset);
            LilvNode* label = lilv_world_get(world, preset, label_property, nullptr);
            // A preset without a label or a readable state is left out; one whose state has no
            // numeric port value stays, with an empty list.
            if (label) {
                ClapFactoryPreset sound{lilv_node_as_string(label), {}};
                PortValues into{plugin, world, &uris, &sound.values};
                if (LilvState* state = lilv_state_new_from_world(world, uris.map(), preset)) {
                    lilv_state_emit_port_values(state, keep_port_value, &into);
                    lilv_state_free(state);
                    presets.push_back(std::move(sound));
                }
            }
            lilv_node_free(label);
        }
        lilv_nodes_free(related);
    }
    lilv_node_free(label_property);
    lilv_node_free(preset_class);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return presets;
}

}  // namespace

std::vector<ClapFactoryPreset> find_clap_factory_presets(const std::string& clap_path, const std::string& plugin_name)
{
    for (const std::string& bundle : lv2_bundles_of(clap_path)) {
        if (!is_bundle(bundle)) continue;
        std::vector<ClapFactoryPreset> presets = presets_of(bundle, plugin_name);
        if (presets.empty()) continue;
        // A position found in one scan's list is used in another's, so the order has to be
        // repeatable.
        std::sort(presets.begin(), presets.end(),
                  [](const ClapFactoryPreset& a, const ClapFactoryPreset& b) { return a.name < b.name; });
        return presets;
    }
    return {};
}

/*
 * Reads the presets of an LV2 bundle through lilv, with a new world for each call. A shared
 * visitor loads the bundle, finds the plug-in's presets and hands each one with its label to a
 * callback. One caller collects the labels; the other restores the matching preset's state into a
 * map.
 */
#include "lv2_preset_ports.h"

#include <algorithm>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

namespace {

// Visits each preset of the plug-in with its label, in lilv's order.
template <typename Visit>
void for_each_preset(LilvWorld* world, const std::string& bundle, const char* uri, Visit visit)
{
    // The trailing slash makes the URI name a directory, as lilv expects of a bundle.
    LilvNode* bundle_uri = lilv_new_file_uri(world, nullptr, (bundle + "/").c_str());
    lilv_world_load_bundle(world, bundle_uri);
    LilvNode* plugin_uri = lilv_new_uri(world, uri);
    LilvNode* preset_class = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label_property = lilv_new_uri(world, LILV_NS_RDFS "label");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), plugin_uri);
    // An unknown plug-in gives null here, which the loop and lilv_nodes_free both take as an empty
    // collection.
    LilvNodes* presets = plugin ? lilv_plugin_get_related(plugin, preset_class) : nullptr;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // Must come before the label is asked for: a preset's data may be in a file of its own,
        // which this call loads.
        lilv_world_load_resource(world, preset);
        LilvNode* name = lilv_world_get(world, preset, label_property, nullptr);
        if (name) visit(preset, std::string(lilv_node_as_string(name)));
        lilv_node_free(name);
    }
    lilv_nodes_free(presets);
    for (LilvNode* node : {bundle_uri, plugin_uri, preset_class, label_property}) lilv_node_free(node);
}

}  // namespace

std::vector<std::string> lv2_preset_labels(const std::string& bundle, const char* uri)
{
    LilvWorld* world = lilv_world_new();
    std::vector<std::string> labels;
    for_each_preset(world, bundle, uri, [&](const LilvNode*, const std::string& label) { labels.push_back(label); });
    lilv_world_free(world);
    std::sort(labels.begin(), labels.end());
    return labels;
}

std::map<std::string, float> lv2_preset_ports(const std::string& bundle, const char* uri, const std::string& label)
{
    struct Map {
        std::map<std::string, LV2_URID> ids;
        static LV2_URID id(LV2_URID_Map_Handle self, const char* text)
        {
            auto& ids = static_cast<Map*>(self)->ids;
            // Numbers start at 1 because LV2 keeps 0 for a failed mapping. emplace leaves a known
            // text's number as it is.
            return ids.emplace(text, static_cast<LV2_URID>(ids.size() + 1)).first->second;
        }
    } uris;
    LV2_URID_Map map{&uris, Map::id};
    struct Restored {
        std::map<std::string, float> ports;
        LV2_URID float_type;
    } restored{{}, Map::id(&uris, LV2_ATOM__Float)};
    LilvWorld* world = lilv_world_new();
    for_each_preset(world, bundle, uri, [&](const LilvNode* preset, const std::string& name) {
        if (name != label) return;
        LilvState* state = lilv_state_new_from_world(world, &map, preset);
        // The instance is null, so the port values go to the callback alone.
        lilv_state_restore(
            state, nullptr,
            [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
                auto* into = static_cast<Restored*>(self);
                // The type and size are tested before the cast, which then reads exactly one
                // float.
                if (type == into->float_type && size == sizeof(float))
                    into->ports[symbol] = *static_cast<const float*>(value);
            },
            &restored, 0, nullptr);
        lilv_state_free(state);
    });
    lilv_world_free(world);
    return restored.ports;
}

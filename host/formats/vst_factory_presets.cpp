/*
 * Collects the .fxp files from a module's preset folders into one list sorted by name, in which
 * each name appears once.
 */
#include "vst_factory_presets.h"

#include <algorithm>
#include <filesystem>

#include "plugin_location.h"

std::vector<VstFactoryPreset> find_vst_factory_presets(const std::string& module_path)
{
    namespace fs = std::filesystem;
    std::vector<VstFactoryPreset> presets;
    for (const std::string& folder : vst_preset_folders(module_path)) {
        // With an error code a missing folder is simply an empty one, not an exception.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() != ".fxp") continue;
            std::string name = entry.path().stem().string();
            // The name shown comes from the file: "Warm_Pad.fxp" becomes "Warm Pad".
            std::replace(name.begin(), name.end(), '_', ' ');
            const bool known = std::any_of(presets.begin(), presets.end(),
                                           [&](const VstFactoryPreset& preset) { return preset.name == name; });
            // On equal names the folder listed earlier wins.
            if (!known) presets.push_back({name, entry.path().string()});
        }
    }
    std::sort(presets.begin(), presets.end(),
              [](const VstFactoryPreset& a, const VstFactoryPreset& b) { return a.name < b.name; });
    return presets;
}

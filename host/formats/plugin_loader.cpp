/*
 * Turns the user's choice into one open plug-in, testing the formats in a fixed order: CLAP, then
 * LV2, then VST for whatever is left. The format follows from the option given or from the module
 * path, which is judged without loading the file. The search for an installed default begins only
 * when neither a path nor a plug-in is named.
 */
#include "plugin_loader.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "clap_plugin.h"
#include "host_error.h"
#include "lv2_plugin.h"
#include "plugin_location.h"
#include "text.h"
#include "vst_plugin.h"

namespace {

std::string default_module()
{
    const std::vector<std::string> candidates = default_module_candidates();
    for (const std::string& candidate : candidates) {
        char resolved[PATH_MAX];
        // realpath fails for a missing file, so the first candidate that exists wins, as an
        // absolute path.
        if (::realpath(candidate.c_str(), resolved)) return resolved;
    }
    std::string tried;
    for (const std::string& candidate : candidates) tried += (tried.empty() ? "" : ", ") + quoted(candidate);
    throw HostError("no module named and the default one is not installed (looked for " + tried +
                    "); name one with --module FILE.so, --lv2 URI or --clap ID");
}

// An empty path fails the first stat, so naming no module is not taken for a bundle.
bool is_lv2_bundle(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::stat((path + "/manifest.ttl").c_str(), &info) == 0;
}

bool is_clap_file(const std::string& path)
{
    const std::string extension = ".clap";
    // Strictly longer, so a file called just ".clap" does not count.
    return path.size() > extension.size() &&
           path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

std::unique_ptr<Plugin> open_plugin(const PluginChoice& choice, int sample_rate, int block_size)
{
    const std::string& module = choice.module_path;
    if (!choice.lv2_plugin.empty() && !choice.clap_plugin.empty())
        throw usage_error("--lv2 and --clap each name a plug-in; give one");
    if (!choice.clap_plugin.empty() || is_clap_file(module)) {
        if (!module.empty() && !is_clap_file(module))
            throw usage_error("--clap chooses a plug-in of a CLAP file, and " + quoted(module) +
                              " is not one (FILE.clap)");
        // An empty path stays empty here, since as_file_path would turn it into "./".
        return std::make_unique<ClapPlugin>(ClapChoice{choice.clap_plugin, module.empty() ? "" : as_file_path(module)},
                                            sample_rate, block_size);
    }
    if (!choice.lv2_plugin.empty() || is_lv2_bundle(module))
        return std::make_unique<Lv2Plugin>(Lv2Choice{choice.lv2_plugin, module}, sample_rate, block_size);
    const std::string path = module.empty() ? default_module() : as_file_path(module);
    return std::make_unique<VstPlugin>(path, sample_rate, block_size);
}

#include "plugin_loader.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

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
        if (::realpath(candidate.c_str(), resolved)) return resolved;
    }
    std::string tried;
    for (const std::string& candidate : candidates) tried += (tried.empty() ? "" : ", ") + quoted(candidate);
    throw HostError("no module named and the default one is not installed (looked for " + tried +
                    "); name one with --module FILE.so or --lv2 URI");
}

bool is_lv2_bundle(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::stat((path + "/manifest.ttl").c_str(), &info) == 0;
}

}  // namespace

std::unique_ptr<Plugin> open_plugin(const std::string& module_path, const std::string& lv2_plugin, int sample_rate,
                                    int block_size)
{
    if (!lv2_plugin.empty() || is_lv2_bundle(module_path))
        return std::make_unique<Lv2Plugin>(Lv2Choice{lv2_plugin, module_path}, sample_rate, block_size);
    const std::string path = module_path.empty() ? default_module() : as_file_path(module_path);
    return std::make_unique<VstPlugin>(path, sample_rate, block_size);
}

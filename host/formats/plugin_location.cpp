#include "plugin_location.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* module_file = "Morvandel_42qx.so";

std::string executable_folder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

std::vector<std::string> path_folders(const char* variable)
{
    std::vector<std::string> folders;
    const char* value = std::getenv(variable);
    if (!value) return folders;
    const std::string list = value;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string home_folder(const char* name)
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/" + name : std::string();
}

}  // namespace

std::vector<std::string> default_module_candidates()
{
    const std::string folder = executable_folder();
    std::vector<std::string> candidates{folder + "/../lib/vst/" + module_file, folder + "/../" + module_file};
    for (const std::string& entry : path_folders("VST_PATH")) candidates.push_back(entry + "/" + module_file);
    const std::string home = home_folder(".vst");
    if (!home.empty()) candidates.push_back(home + "/" + module_file);
    candidates.push_back(std::string("/usr/local/lib/vst/") + module_file);
    candidates.push_back(std::string("/usr/lib/vst/") + module_file);
    return candidates;
}

std::vector<std::string> lv2_search_folders()
{
    const std::string folder = executable_folder();
    std::vector<std::string> folders = path_folders("LV2_PATH");
    folders.push_back(folder + "/../lv2");
    folders.push_back(folder + "/../lib/lv2");
    const std::string home = home_folder(".lv2");
    if (!home.empty()) folders.push_back(home);
    folders.push_back("/usr/local/lib/lv2");
    folders.push_back("/usr/lib/lv2");
    // Each folder once, and only those there: a bundle found twice is a
    // duplicate plug-in to lilv.
    std::vector<std::string> resolved;
    for (const std::string& entry : folders) {
        char real[PATH_MAX];
        if (!::realpath(entry.c_str(), real)) continue;
        if (std::find(resolved.begin(), resolved.end(), real) == resolved.end()) resolved.emplace_back(real);
    }
    return resolved;
}

std::string as_file_path(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

std::vector<std::string> vst_preset_folders(const std::string& module_path)
{
    char real[PATH_MAX];
    const std::string module = ::realpath(module_path.c_str(), real) ? std::string(real) : module_path;
    const size_t slash = module.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : module.substr(0, slash);
    const std::string file = slash == std::string::npos ? module : module.substr(slash + 1);
    const std::string stem = file.substr(0, file.rfind('.'));
    return {folder + "/" + stem + ".presets", folder + "/../../share/" + stem + "/presets",
            executable_folder() + "/../share/" + stem + "/presets"};
}

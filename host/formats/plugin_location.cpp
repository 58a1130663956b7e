/*
 * Builds the lists of places where plug-ins and their presets may lie, in order of preference. The
 * search lists mix folders relative to the running executable, those of an environment variable,
 * one under HOME and the system ones. The LV2 and CLAP folder lists are resolved and keep only
 * what exists, while the default module, bundle and preset lists are candidates the caller has to
 * test.
 */
#include "plugin_location.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* module_file = "Morvandel_42qx.so";

std::string executable_folder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    // readlink writes no terminating zero, so the string is cut by the length returned.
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
    // Empty entries are skipped: "a::b" gives a at 0, nothing at 2 and b at 3, then start becomes
    // 5, past the size of 4, and the loop ends. The last entry has no colon after it, so min turns
    // npos into the list's size.
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Empty when HOME is unset, which the callers take as no such folder.
std::string home_folder(const char* name)
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/" + name : std::string();
}

// Each folder once, and only those there.
std::vector<std::string> existing_once(const std::vector<std::string>& folders)
{
    std::vector<std::string> resolved;
    for (const std::string& entry : folders) {
        char real[PATH_MAX];
        // Compared after resolving, so a symbolic link and its target count as one folder, kept at
        // its first position.
        if (!::realpath(entry.c_str(), real)) continue;
        if (std::find(resolved.begin(), resolved.end(), real) == resolved.end()) resolved.emplace_back(real);
    }
    return resolved;
}

std::string folder_of(const std::string& path)
{
    char real[PATH_MAX];
    // Links are followed, so the folder is the real file's; a path that does not resolve is used
    // as written. For a file in the root the result is empty, and the "/" the callers add still
    // makes an absolute path.
    const std::string file = ::realpath(path.c_str(), real) ? std::string(real) : path;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Taken from the path as given, links not followed: "lib/a.b.so" gives "a.b", and a name without a
// dot is kept whole.
std::string stem_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.rfind('.'));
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
    // A bundle found twice is a duplicate plug-in to lilv.
    return existing_once(folders);
}

std::vector<ClapFolder> clap_search_folders()
{
    const std::string folder = executable_folder();
    std::vector<std::string> folders = path_folders("CLAP_PATH");
    const std::string build = folder + "/..";
    folders.push_back(build);
    folders.push_back(folder + "/../lib/clap");
    const std::string home = home_folder(".clap");
    if (!home.empty()) folders.push_back(home);
    folders.push_back("/usr/local/lib/clap");
    folders.push_back("/usr/lib/clap");
    char real[PATH_MAX];
    // existing_once returns resolved paths, so the build folder must be resolved too or the
    // comparison below would not match. It is searched alone even when CLAP_PATH names it as well.
    const std::string build_folder = ::realpath(build.c_str(), real) ? std::string(real) : build;
    std::vector<ClapFolder> searched;
    for (const std::string& entry : existing_once(folders)) searched.push_back({entry, entry != build_folder});
    return searched;
}

std::vector<std::string> clap_files(const ClapFolder& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<int, std::string>> found;  // depth, path
    std::error_code error;
    // A missing folder sets error and yields no files; an error while advancing ends the walk but
    // keeps what was found.
    for (fs::recursive_directory_iterator it(folder.path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // Needed at each entry, as the iterator allows recursion again whenever it advances.
        if (!folder.with_subfolders) it.disable_recursion_pending();
        std::error_code unreadable;  // a dangling link is passed over, not the end of the search
        if (it->path().extension() != ".clap" || !it->is_regular_file(unreadable)) continue;
        found.emplace_back(it.depth(), it->path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (const auto& entry : found) files.push_back(entry.second);
    return files;
}

std::vector<std::string> lv2_bundles_of(const std::string& clap_path)
{
    const std::string folder = folder_of(clap_path);
    const std::string bundle = stem_of(clap_path) + ".lv2";
    std::vector<std::string> bundles{folder + "/lv2/" + bundle, folder + "/../lv2/" + bundle};
    for (const std::string& lv2_folder : lv2_search_folders()) bundles.push_back(lv2_folder + "/" + bundle);
    return bundles;
}

std::string as_file_path(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

std::vector<std::string> vst_preset_folders(const std::string& module_path)
{
    const std::string folder = folder_of(module_path);
    const std::string stem = stem_of(module_path);
    return {folder + "/" + stem + ".presets", folder + "/../../share/" + stem + "/presets",
            executable_folder() + "/../share/" + stem + "/presets"};
}

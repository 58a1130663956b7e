/*
 * Lists, in order of preference, the paths where the module may lie, built from the executable's
 * folder, VST_PATH, HOME and two system folders; it does not check that a path exists.
 */
#include "module_location.h"

#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* module_file = "Morvandel_42qx.so";

std::string executable_folder()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

}  // namespace

std::vector<std::string> default_module_candidates()
{
    const std::string folder = executable_folder();
    std::vector<std::string> candidates{folder + "/../lib/vst/" + module_file, folder + "/../" + module_file};
    if (const char* path = std::getenv("VST_PATH")) {
        const std::string folders = path;
        for (size_t start = 0; start <= folders.size();) {
            // Without a further ':' the part runs to the end of the string. "/a::/b" gives /a and
            // /b; the empty part between is skipped.
            const size_t end = std::min(folders.find(':', start), folders.size());
            if (end > start) candidates.push_back(folders.substr(start, end - start) + "/" + module_file);
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME")) candidates.push_back(std::string(home) + "/.vst/" + module_file);
    candidates.push_back(std::string("/usr/local/lib/vst/") + module_file);
    candidates.push_back(std::string("/usr/lib/vst/") + module_file);
    return candidates;
}

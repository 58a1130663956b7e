/*
 * Loads a CLAP file and picks plug-ins out of it. The constructor goes from dlopen through the
 * entry's init to the factory and the list of descriptors; choose() matches a text against that
 * list, and create() asks the factory for an instance by id. No destructor runs for a constructor
 * that throws, so each failing step closes what was opened before it. Descriptors and instances
 * belong to the loaded library and must not be used after the module is destroyed.
 */
#include "clap_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host_error.h"
#include "text.h"

namespace {

std::string text_of(const char* text) { return text ? text : ""; }

// The id "org.example.synth" gives "synth"; an id with no separator is returned whole.
std::string last_part(const std::string& id)
{
    const size_t cut = id.find_last_of(".:/");
    return cut == std::string::npos ? id : id.substr(cut + 1);
}

std::string version_text(clap_version_t version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

}  // namespace

int clap_choice_match(const clap_plugin_descriptor_t& descriptor, const std::string& choice)
{
    const std::string id = text_of(descriptor.id);
    // The id is compared exactly, and ahead of the looser tests, so that a full id outranks a
    // name.
    if (id == choice) return 2;
    return same_text(text_of(descriptor.name), choice) || same_text(last_part(id), choice) ? 1 : 0;
}

std::string feature_text(const clap_plugin_descriptor_t& descriptor)
{
    std::string text;
    for (const char* const* feature = descriptor.features; feature && *feature; ++feature)
        text += (text.empty() ? "" : " ") + std::string(*feature);
    return text;
}

ClapModule::ClapModule(const std::string& path) : path_(path)
{
    const std::string failure = "cannot load the CLAP file " + quoted(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw HostError(failure + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw HostError(failure + ": it is a folder");

    // RTLD_NOW makes an unresolved symbol fail here instead of during a later call, and RTLD_LOCAL
    // keeps this file's symbols out of the lookups of others.
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        // Reading dlerror() clears its message, so it is called once and the answer kept.
        const char* reason = ::dlerror();
        throw HostError(failure + ": " + (reason ? reason : "unknown reason"));
    }
    entry_ = static_cast<const clap_plugin_entry_t*>(::dlsym(library_, CLAP_ENTRY_SYMBOL));
    // For failures before the entry's init has succeeded: the library is closed without deinit.
    // The reason is built before the call, while entry_ can still be read.
    const auto refuse = [&](const std::string& reason) {
        ::dlclose(library_);
        library_ = nullptr;
        return HostError("not a CLAP plug-in: " + quoted(path) + " " + reason);
    };
    if (!entry_) throw refuse("has no entry (the symbol clap_entry)");
    if (!clap_version_is_compatible(entry_->clap_version))
        throw refuse("speaks CLAP " + version_text(entry_->clap_version) + ", and this host 1.x");
    if (!entry_->init || !entry_->deinit || !entry_->get_factory) throw refuse("has an entry with empty calls");
    if (!entry_->init(path.c_str())) {
        ::dlclose(library_);
        library_ = nullptr;
        throw HostError(failure + ": its entry's init refused");
    }
    factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory_ || !factory_->get_plugin_count || !factory_->get_plugin_descriptor || !factory_->create_plugin) {
        // The entry's init has succeeded by now, so deinit has to come before dlclose.
        entry_->deinit();
        ::dlclose(library_);
        library_ = nullptr;
        throw HostError(failure + ": it has no plug-in factory");
    }
    const uint32_t count = factory_->get_plugin_count(factory_);
    // A null descriptor or one without an id is skipped, so choose() can use each id without
    // testing it.
    for (uint32_t i = 0; i < count; ++i)
        if (const clap_plugin_descriptor_t* descriptor = factory_->get_plugin_descriptor(factory_, i))
            if (descriptor->id) descriptors_.push_back(descriptor);
}

ClapModule::~ClapModule()
{
    if (!library_) return;
    entry_->deinit();
    ::dlclose(library_);
}

const clap_plugin_descriptor_t& ClapModule::choose(const std::string& choice) const
{
    if (descriptors_.empty()) throw HostError("the CLAP file " + quoted(path_) + " describes no plug-in");
    std::vector<const clap_plugin_descriptor_t*> found;
    std::string ids;
    for (const clap_plugin_descriptor_t* descriptor : descriptors_) {
        const std::string id = descriptor->id;
        ids += (ids.empty() ? "" : ", ") + id;
        // An empty choice matches every descriptor loosely, so it succeeds only when the file
        // lists exactly one. An exact id returns at once, even after looser matches.
        const int match = choice.empty() ? 1 : clap_choice_match(*descriptor, choice);
        if (match == 2) return *descriptor;
        if (match == 1) found.push_back(descriptor);
    }
    if (found.size() == 1) return *found.front();
    if (found.empty())
        throw HostError("the CLAP file " + quoted(path_) + " has no plug-in " + quoted(choice) + " (it has " + ids +
                        ")");
    throw usage_error("the CLAP file " + quoted(path_) + " holds " + std::to_string(found.size()) + " plug-ins" +
                      (choice.empty() ? "" : " matching " + quoted(choice)) + " (" + ids +
                      "); choose one with --clap ID");
}

const clap_plugin_t* ClapModule::create(const clap_host_t* host, const char* id) const
{
    const clap_plugin_t* plugin = factory_->create_plugin(factory_, host, id);
    if (!plugin) throw HostError("the CLAP file " + quoted(path_) + " made no instance of " + quoted(id));
    return plugin;
}

// A CLAP file loaded as a host loads it: dlopen, the clap_entry symbol, its
// init with the file's path and the plug-in factory; deinit and dlclose last.
#pragma once

#include <string>
#include <vector>

#include "clap.h"

class ClapModule {
public:
    // Throws HostError naming what is wrong with the file.
    explicit ClapModule(const std::string& path);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const std::string& path() const { return path_; }
    clap_version_t version() const { return entry_->clap_version; }
    // Every plug-in the factory describes, in its order.
    const std::vector<const clap_plugin_descriptor_t*>& descriptors() const { return descriptors_; }
    // The one descriptor a choice names (its id, its name in any case, or
    // the last part of its id), or the only one for an empty choice; throws
    // HostError naming the file's plug-ins otherwise.
    const clap_plugin_descriptor_t& choose(const std::string& choice) const;
    // A new instance, not yet initialised; throws HostError when the factory
    // makes none.
    const clap_plugin_t* create(const clap_host_t* host, const char* id) const;

private:
    std::string path_;
    void* library_ = nullptr;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
    std::vector<const clap_plugin_descriptor_t*> descriptors_;
};

// How a choice names a plug-in: 2 by its id, 1 by its name (case does not
// matter) or the last part of its id, 0 not at all.
int clap_choice_match(const clap_plugin_descriptor_t& descriptor, const std::string& choice);

// The descriptor's features, separated by blanks.
std::string feature_text(const clap_plugin_descriptor_t& descriptor);

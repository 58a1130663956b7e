// The CLAP file's one exported symbol, clap_entry, and the factory of its
// one plug-in; every other symbol stays hidden.
#include <cstring>
#include <new>

#include "clap_descriptor.h"
#include "clap_entry.h"
#include "clap_instance.h"

namespace {

// [main-thread]
bool entry_init(const char*) { return true; }
// [main-thread]
void entry_deinit() {}

// [any-thread]
uint32_t plugin_count(const clap_plugin_factory_t*) { return 1; }

// [any-thread] null for an index out of range
const clap_plugin_descriptor_t* plugin_descriptor(const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? clap_descriptor() : nullptr;
}

// [main-thread] null for another id; calls nothing of the host
const clap_plugin_t* create_plugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    if (!host || !id || std::strcmp(id, clap_descriptor()->id) != 0) return nullptr;
    if (!clap_version_is_compatible(host->clap_version)) return nullptr;
    try {
        return (new ClapInstance(host))->plugin();
    } catch (const std::bad_alloc&) {
        return nullptr;  // out of memory: no instance
    }
}

const clap_plugin_factory_t factory = {plugin_count, plugin_descriptor, create_plugin};

// [any-thread] null for an unknown id
const void* get_factory(const char* id)
{
    return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT, entry_init, entry_deinit, get_factory};

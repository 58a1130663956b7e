// The generator's output is never delayed against its input.
#include "clap_extensions.h"

namespace {

// [main-thread]
uint32_t get(const clap_plugin_t*) { return 0; }

}  // namespace

const clap_plugin_latency_t* clap_latency_extension()
{
    static const clap_plugin_latency_t extension = {get};
    return &extension;
}

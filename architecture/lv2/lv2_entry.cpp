// The LV2 binary's one exported symbol, lv2_descriptor; every other symbol
// stays hidden.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>

#include "lv2_instance.h"
#include "lv2_plugin_uri.h"
#include "lv2_state.h"

namespace {

// The host calls through a C interface, so an allocation failure is turned into the null handle by
// which LV2 reports a failed instantiation.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    try {
        return Lv2Instance::create(rate, features);
    } catch (const std::bad_alloc&) {
        return nullptr;  // out of memory: no instance
    }
}

void connect_port(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<Lv2Instance*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance) { static_cast<Lv2Instance*>(instance)->activate(); }
void run(LV2_Handle instance, uint32_t frames) { static_cast<Lv2Instance*>(instance)->run(frames); }
void deactivate(LV2_Handle instance) { static_cast<Lv2Instance*>(instance)->deactivate(); }
void cleanup(LV2_Handle instance) { delete static_cast<Lv2Instance*>(instance); }
// [any-thread]
const void* extension_data(const char* uri)
{
    // Only a plug-in with voices has state beyond its ports (its tuning).
    if (std::strcmp(uri, LV2_STATE__interface) == 0 && Instrument::declares_voices()) return lv2_state_interface();
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Static, so the pointer stays valid after the return. The entries must follow the field order
    // of LV2_Descriptor.
    static const LV2_Descriptor descriptor = {lv2_plugin_uri(), instantiate, connect_port, activate,
                                              run,              deactivate,  cleanup,      extension_data};
    // Hosts count the index up from 0 until they get null, so this announces exactly one plug-in.
    return index == 0 ? &descriptor : nullptr;
}

// The module's two exported entry points; every other symbol stays hidden.
#include <new>

#include "wrapper.h"

#define ORVEK_EXPORT extern "C" __attribute__((visibility("default")))

ORVEK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = nullptr;
    try {
        effect = createEffectInstance(audioMaster);
    } catch (const std::bad_alloc&) {
        return nullptr;  // out of memory: no instance
    }
    return effect ? effect->getAeffect() : nullptr;
}

// Older hosts look for "main"; it is not the program's main function.
ORVEK_EXPORT AEffect* vst_legacy_main(audioMasterCallback audioMaster) __asm__("main");

AEffect* vst_legacy_main(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

// The module's two exported entry points; every other symbol stays hidden.
#include <new>

#include "wrapper.h"

#define ORVEK_EXPORT extern "C" __attribute__((visibility("default")))

ORVEK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    VSTWrapper* effect = nullptr;
    try {
        effect = static_cast<VSTWrapper*>(createEffectInstance(audioMaster));
        effect->attach_editor(make_vst_editor(*effect));
    } catch (const std::bad_alloc&) {
        delete effect;
        return nullptr;  // out of memory: no instance
    }
    return effect->getAeffect();
}

// Older hosts look for "main"; it is not the program's main function.
ORVEK_EXPORT AEffect* vst_legacy_main(audioMasterCallback audioMaster) __asm__("main");

AEffect* vst_legacy_main(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

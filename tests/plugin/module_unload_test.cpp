// A host that loads and unloads a module again and again (a plug-in scan, a
// session reopened) gets all of the module's memory back each time.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>

#include "vst_interface.h"

namespace {

VstIntPtr host_callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Loads the module, makes one instance, names it, closes it and unloads the
// module. False when any step fails.
bool load_use_and_unload(const char* module)
{
    void* library = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    using Entry = AEffect* (*)(audioMasterCallback);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(host_callback) : nullptr;
    if (effect) {
        char name[64] = {};
        effect->dispatcher(effect, effGetEffectName, 0, 0, name, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    return dlclose(library) == 0 && effect != nullptr;
}

size_t heap_in_use() { return mallinfo2().uordblks; }

class ModuleUnload : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleUnload, TenThousandCyclesLeaveTheHeapAsTheyFoundIt)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
    // The first few hundred cycles grow the C library's own books of loaded
    // objects to their size for good.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(load_use_and_unload(GetParam()));
    const size_t before = heap_in_use();
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(load_use_and_unload(GetParam())) << "cycle " << i;
    const size_t after = heap_in_use();
    // A module that kept even its metadata (about 340 bytes a cycle) would
    // leave 3.4 MB; the C library's own books may still move by a few KB.
    EXPECT_LT(after, before + 65536) << before << " -> " << after << " bytes in use";
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleUnload, ::testing::Values(ORVEK_MODULE_PATH, POLY_MODULE_PATH),
                         [](const auto& test) { return test.index == 0 ? "Morvandel" : "Poly"; });

}  // namespace

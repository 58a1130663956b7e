// A host that scans a CLAP file again and again (init, the descriptor, an
// instance, deinit, dlclose) gets all of the file's memory back each time.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>

#include "clap.h"
#include "clap_plugins.h"

namespace {

// False when any step fails.
bool scan_and_unload(const char* file)
{
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(library, CLAP_ENTRY_SYMBOL));
    bool used = false;
    if (entry && entry->init(file)) {
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        const clap_plugin_descriptor_t* descriptor = factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
        // A scanner's host: no extensions, no callbacks.
        const clap_host_t host{CLAP_VERSION_INIT,
                               nullptr,
                               "scanner",
                               "",
                               "",
                               "1",
                               [](const clap_host_t*, const char*) -> const void* { return nullptr; },
                               nullptr,
                               nullptr,
                               nullptr};
        const clap_plugin_t* plugin = descriptor ? factory->create_plugin(factory, &host, descriptor->id) : nullptr;
        if (plugin) {
            used = plugin->init(plugin);
            plugin->destroy(plugin);
        }
        entry->deinit();
    }
    return dlclose(library) == 0 && used;
}

size_t heap_in_use() { return mallinfo2().uordblks; }

class ClapUnload : public testing::TestWithParam<ClapPluginCase> {};

TEST_P(ClapUnload, CyclesOfScanAndUnloadLeaveTheHeapAsTheyFoundIt)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
    const char* file = GetParam().clap_file.c_str();
    // The first cycles grow the C library's own books of loaded objects.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(scan_and_unload(file));
    const size_t before = heap_in_use();
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(scan_and_unload(file)) << "cycle " << i;
    const size_t after = heap_in_use();
    // A file that kept its descriptor (over 100 bytes a cycle) would leave
    // 200 KB.
    EXPECT_LT(after, before + 65536) << before << " -> " << after << " bytes in use";
}

INSTANTIATE_TEST_SUITE_P(Plugins, ClapUnload, testing::ValuesIn(clap_plugin_cases()), ClapCaseName());

}  // namespace

#include "metadata.h"

#include <memory>

#include "engine.h"
#include "generator_factory.h"

Meta* VSTPlugin::meta = nullptr;

Meta* metadata_store()
{
    // A function-local static is initialised exactly once, even when engines
    // are created on several threads at once, and destroyed when the module
    // is unloaded.
    static const std::unique_ptr<Meta> store = [] {
        auto built = std::make_unique<Meta>();
        std::unique_ptr<dsp> generator(make_generator());
        generator->metadata(built.get());
        // The build's name stands in for a "name" the generator does not declare.
        if (built->find("name") == built->end() && *declared_plugin_name()) built->declare("name", declared_plugin_name());
        __atomic_store_n(&VSTPlugin::meta, built.get(), __ATOMIC_RELEASE);
        return built;
    }();
    return store.get();
}

const char* VSTPlugin::meta_get(const char* key, const char* def)
{
    const Meta* store = metadata_store();
    auto found = store->find(key);
    return found == store->end() ? def : found->second;
}

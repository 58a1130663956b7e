/*
 * Checks the metadata store that engines share: lookup by key with a caller's fallback,
 * replacement of a repeated key, and a single store seen from several threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine.h"
#include "metadata.h"

namespace {

TEST(MetadataStore, LooksUpTheGeneratorsEntries)
{
    EXPECT_STREQ(VSTPlugin::meta_get("name", "mydsp"), "Morvandel_42qx");
    EXPECT_STREQ(VSTPlugin::meta_get("version", "0.0"), "0.0.1");
    EXPECT_STREQ(VSTPlugin::meta_get("license", ""), "GPLv2.0");

    const char* fallback = "0";
    EXPECT_EQ(VSTPlugin::meta_get("nvoices", fallback), fallback);  // the very pointer passed
    // Keys match by exact case, so "Name" misses although "name" exists.
    EXPECT_EQ(VSTPlugin::meta_get("Name", fallback), fallback);
    EXPECT_EQ(VSTPlugin::meta_get("description", fallback), fallback);
    EXPECT_EQ(VSTPlugin::meta, metadata_store());
    EXPECT_EQ(VSTPlugin::meta->count("nvoices"), 0u);  // a lookup adds nothing
}

TEST(MetadataStore, LaterDeclarationOfAKeyWins)
{
    Meta m;
    m.declare("key", "first");
    m.declare("key", "second");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_STREQ(m.begin()->second, "second");
}

TEST(MetadataStore, EnginesOnSeveralThreadsShareOneStore)
{
    // Sized before the threads start, so each writes its own slot without a lock and no
    // reallocation moves them. The slots are read after the joins, when the writes are complete.
    std::vector<const Meta*> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            VSTPlugin engine(0, 48000);
            seen[t] = metadata_store();
        });
    for (auto& thread : threads) thread.join();
    for (const Meta* store : seen) EXPECT_EQ(store, VSTPlugin::meta);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>

#include "plugin_id.h"

namespace {

TEST(PluginId, MurmurHashOfTheName)
{
    // Every tail length of the final block, against an independent model.
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"mydsp", 0x4b90bfe2}, {"Morvandel_42qx", 0x5a3379e3}, {"", 0x33e01331}, {"a", 0x52eb7af4},
                 {"ab", 0x4b91e0d8},    {"abc", 0x32999645},            {"abcd", 0x14893ef5}};
    for (const auto& c : cases) EXPECT_EQ(plugin_unique_id(c.name), c.id) << c.name;
}

}  // namespace

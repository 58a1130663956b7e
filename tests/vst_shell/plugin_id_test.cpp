/*
 * Checks, from tables of expected results, the id hashed from a plugin's name and the number made
 * from its version text.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin_id.h"
#include "wrapper.h"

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

TEST(VendorVersion, GrowsWithEveryRelease)
{
    // The number is major * 1000000 + minor * 1000 + patch, with missing parts as 0. Minor stops
    // at 999 and major at 2146, which keeps the sum within 32 signed bits.
    const struct {
        const char* version;
        VstInt32 number;
    } cases[] = {{"0.0.1", 1},           {"1.9.0", 1009000},   {"1.10.0", 1010000}, {"1.1.0", 1001000},
                 {"2", 2000000},         {"2.5", 2005000},     {"", 0},             {"x", 0},
                 {"1.2.3-rc1", 1002003}, {"3000.1.1", 2146001001}, {"1.1000.5", 1999005}};
    for (const auto& c : cases) EXPECT_EQ(vst_version_number(c.version), c.number) << c.version;
}

}  // namespace

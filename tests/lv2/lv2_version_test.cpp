// The generator's "version" as the LV2 version hosts read: always a release
// (a minor version of 0 is experimental, an odd minor or micro version a
// development build), and higher whenever the generator's version is; lilv,
// offered two releases of one plug-in, takes the newer.

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <string>

#include "lv2_version.h"

namespace {

TEST(Lv2Version, EveryVersionIsAReleaseInTheGeneratorsOrder)
{
    const struct {
        const char* text;
        int minor;
        int micro;
    } table[] = {
        {"0", 2, 0},        {"0.0", 2, 0},         {"0.0.1", 2, 2},     {"0.1", 4, 0},
        {"0.1.2", 4, 4},    {"0.999.7", 2000, 14}, {"1.0.0", 2002, 0},  {"1.2.10", 2006, 20},
        {"2", 4002, 0},     {"10.0.3", 20002, 6},  {"999999.999.999999999", 2000000000, 1999999998},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        Lv2Version version{-1, -1};
        ASSERT_TRUE(lv2_version(table[i].text, &version)) << table[i].text;
        EXPECT_EQ(version.minor, table[i].minor) << table[i].text;
        EXPECT_EQ(version.micro, table[i].micro) << table[i].text;
        EXPECT_GT(version.minor, 0) << table[i].text;
        EXPECT_EQ(version.minor % 2, 0) << table[i].text;
        EXPECT_EQ(version.micro % 2, 0) << table[i].text;
        if (i == 0) continue;
        // The table is in the generator's order (equal versions beside each other).
        Lv2Version earlier{};
        ASSERT_TRUE(lv2_version(table[i - 1].text, &earlier));
        EXPECT_TRUE(earlier.minor < version.minor || (earlier.minor == version.minor && earlier.micro <= version.micro))
            << table[i - 1].text << " before " << table[i].text;
    }
}

TEST(Lv2Version, TextsThatAreNoVersionAreRefused)
{
    for (const char* text : {"", "1.", ".1", "1..2", "1.2.3.4", "v1", "1.2-beta", "1 .2", "-1", "0.1000",
                             "1000000", "1.0.1000000000", "12345678901"}) {
        Lv2Version version{};
        EXPECT_FALSE(lv2_version(text, &version)) << "\"" << text << "\"";
    }
}

// Both bundles of one URI in one folder: lilv keeps the higher version, and
// "1.0.0" must be above "0.0.1".
TEST(Lv2Version, LilvTakesTheNewerOfTwoReleases)
{
    LilvWorld* world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, RELEASES_LV2_DIR);
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "urn:orvek:test:versioned");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    ASSERT_NE(plugin, nullptr);
    const std::string bundle = lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin));
    EXPECT_NE(bundle.find("/Versioned_next_release.lv2/"), std::string::npos) << bundle;
    lilv_world_free(world);
}

}  // namespace

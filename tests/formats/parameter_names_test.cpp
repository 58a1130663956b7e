// The names hosts see for a generator whose labels repeat in its groups:
// each told apart by its innermost differing groups, the same in every
// format, and found by what a person types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_player.h"
#include "lv2_test_host.h"

namespace {

const PluginFiles grouped{"GroupedTest", GROUPEDTEST_MODULE, TEST_LV2_DIR "/GroupedTest.lv2", "urn:orvek:GroupedTest",
                          ORVEK_BUILD_DIR "/tests/GroupedTest.clap"};

TEST(ParameterNames, RepeatedLabelsAreToldApartAlikeInEveryFormat)
{
    const std::vector<std::string> expected = {"Osc 1 / Level", "Osc 1 / Rate",  "Osc 1 / Meter",
                                               "Osc 2 / Level", "Osc 2 / Rate",  "Osc 2 / Meter",
                                               "Delay / Level", "Reverb / Level", "Tone"};
    const std::vector<PluginFormat> formats = available_formats(grouped);
    ASSERT_EQ(formats.size(), 3u);
    for (PluginFormat format : formats)
        EXPECT_EQ(make_player(grouped, format, 64)->parameter_names(), expected) << format_name(format);
}

TEST(ParameterNames, ADeclaredSymbolIsTheLv2Symbol)
{
    Lv2TestHost host(grouped.lv2_bundle, grouped.lv2_uri, 48000, 64);
    ASSERT_TRUE(host.loaded());
    ASSERT_GE(host.port("brightness"), 0);
    EXPECT_EQ(host.port_name(static_cast<uint32_t>(host.port("brightness"))), "Tone");
}

}  // namespace

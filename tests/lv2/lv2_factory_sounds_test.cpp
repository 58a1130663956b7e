// The factory sounds as an LV2 host loads them, while the player plays:
// each preset sets the sound's ports and leaves "freq" and "gate" (the mono
// edition) and "polyphony" and "tuning" (the polyphonic one) as they are,
// so a held note goes on as if they had been set again.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lv2_preset_ports.h"
#include "lv2_test_host.h"

namespace {

constexpr uint32_t block = 256;

void load(Lv2TestHost& host, const std::map<std::string, float>& ports)
{
    for (const auto& [symbol, value] : ports) host.set(static_cast<uint32_t>(host.port(symbol)), value);
}

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float x) { return x == 0.0f; });
}

TEST(Lv2FactorySounds, AHeldNoteGoesOnThroughEveryPreset)
{
    const std::vector<std::string> labels = lv2_preset_labels(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx");
    ASSERT_GE(labels.size(), 16u);
    for (const std::string& label : labels) {
        const std::map<std::string, float> ports = lv2_preset_ports(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx", label);
        ASSERT_FALSE(ports.empty()) << label;
        EXPECT_EQ(ports.count("freq") + ports.count("gate"), 0u) << label;
        Lv2TestHost loaded(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx", 48000, block),
            set_again(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx", 48000, block);
        std::vector<float> left, right, again_left, again_right;
        for (Lv2TestHost* host : {&loaded, &set_again}) {
            host->set(static_cast<uint32_t>(host->port("freq")), 330.0f);
            host->set(static_cast<uint32_t>(host->port("gate")), 1.0f);
            host->run(block, left, right);
            load(*host, ports);
        }
        set_again.set(static_cast<uint32_t>(set_again.port("freq")), 330.0f);
        set_again.set(static_cast<uint32_t>(set_again.port("gate")), 1.0f);
        for (int b = 0; b < 40; ++b) {
            loaded.run(block, left, right);
            set_again.run(block, again_left, again_right);
            ASSERT_EQ(left, again_left) << label << " block " << b;
        }
        EXPECT_FALSE(silent(left)) << label;
    }
}

TEST(Lv2FactorySounds, PolyphonyAndTuningStayThroughEveryPreset)
{
    for (const std::string& label : lv2_preset_labels(POLY_LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx_Poly")) {
        const std::map<std::string, float> ports =
            lv2_preset_ports(POLY_LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx_Poly", label);
        ASSERT_FALSE(ports.empty()) << label;
        EXPECT_EQ(ports.count("polyphony") + ports.count("tuning"), 0u) << label;
    }
}

}  // namespace

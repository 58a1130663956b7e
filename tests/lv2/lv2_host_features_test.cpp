// What an LV2 host offers varies: no options (so no largest block), a bounded
// block length it never states, no URID map and no MIDI at all. Both
// editions play the same samples whatever the run lengths, and the edition
// played by its controls plays without MIDI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lv2_test_host.h"

namespace {

constexpr double rate = 48000;
constexpr uint32_t longest = 65536;
constexpr uint32_t run_lengths[] = {1, 7, 4096, 8192, 65536, 7, 8192, 1};

struct Edition {
    const char* name;
    const char* bundle;
    const char* uri;
};

const Edition editions[] = {{"Mono", LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx"},
                            {"Poly", POLY_LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx_Poly"}};

// Every run of run_lengths with a controller change, notes on and off and a
// pitch bend at frames across the run, and the mono edition's gate open.
std::vector<float> play(Lv2TestHost& host)
{
    const int gate = host.port("gate");
    if (gate >= 0) host.set(static_cast<uint32_t>(gate), 1.0f);
    std::vector<float> played, left, right;
    int round = 0;
    for (const uint32_t n : run_lengths) {
        const auto value = static_cast<unsigned char>((round * 41) % 128);
        host.midi(0, {0xB0, 1, value});
        host.midi(n / 3, {0x90, static_cast<unsigned char>(60 + round), 100});
        host.midi(n / 2, {0xE0, 0, value});
        host.midi(n - 1, {0x80, static_cast<unsigned char>(59 + round), 0});
        host.run(n, left, right);
        played.insert(played.end(), left.begin(), left.end());
        played.insert(played.end(), right.begin(), right.end());
        ++round;
    }
    return played;
}

class HostFeatures : public testing::TestWithParam<Edition> {};

TEST_P(HostFeatures, WithoutOptionsAnyRunLengthPlaysTheSameSamples)
{
    Lv2TestHost announced(GetParam().bundle, GetParam().uri, rate, static_cast<int>(longest));
    ASSERT_TRUE(announced.loaded());
    const std::vector<float> expected = play(announced);
    bool sounded = false;
    for (float x : expected) sounded = sounded || x != 0.0f;
    EXPECT_TRUE(sounded);

    for (const bool bounded : {false, true}) {
        Lv2HostFeatures offered;
        offered.options = false;
        offered.bounded_block_length = bounded;
        Lv2TestHost silent(GetParam().bundle, GetParam().uri, rate, 0, offered);
        ASSERT_TRUE(silent.loaded());
        EXPECT_EQ(play(silent), expected) << (bounded ? "bounded block length, no options" : "no options");
    }
}

TEST_P(HostFeatures, WithoutAUridMapOnlyAnEditionWithoutVoicesPlays)
{
    Lv2HostFeatures offered;
    offered.urid_map = false;
    Lv2TestHost unmapped(GetParam().bundle, GetParam().uri, rate, 4096, offered);
    const bool voices = std::string(GetParam().name) == "Poly";
    ASSERT_EQ(unmapped.loaded(), !voices);
    if (voices) return;

    // Its MIDI port unconnected: what it plays is what it plays with MIDI
    // and no events.
    Lv2TestHost mapped(GetParam().bundle, GetParam().uri, rate);
    std::vector<float> left, right, expected_left, expected_right;
    for (Lv2TestHost* host : {&unmapped, &mapped}) host->set(static_cast<uint32_t>(host->port("gate")), 1.0f);
    for (const uint32_t n : {256u, 4096u, 9000u}) {
        unmapped.midi(0, {0xB0, 1, 127});  // never read
        unmapped.run(n, left, right);
        mapped.run(n, expected_left, expected_right);
        ASSERT_EQ(left, expected_left) << n;
        ASSERT_EQ(right, expected_right) << n;
    }
    float peak = 0.0f;
    for (float x : left) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Editions, HostFeatures, testing::ValuesIn(editions),
                         [](const testing::TestParamInfo<Edition>& edition) { return std::string(edition.param.name); });

}  // namespace

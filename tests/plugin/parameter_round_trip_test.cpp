// A host that saves the normalised value it reads and sets it again (on
// every save and reload, or as its default) must leave the plug-in as it
// was: for every parameter of both editions, getParameter then setParameter
// with that value keeps the chunk to the bit. Any other value is stored by
// the parameter's arithmetic, as before.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "module_tunings.h"
#include "test_host.h"

namespace {

constexpr int low_pass_q = 9, torque = 11;

struct Edition {
    const char* name;
    const char* module;
};

const Edition editions[] = {{"Mono", ORVEK_MODULE_PATH}, {"Poly", POLY_EDITION_PATH}};

float chunk_float(const std::vector<unsigned char>& chunk, int index)
{
    float value;
    std::memcpy(&value, chunk.data() + 4 * index, sizeof value);
    return value;
}

std::vector<unsigned char> with_float(std::vector<unsigned char> chunk, int index, float value)
{
    std::memcpy(chunk.data() + 4 * index, &value, sizeof value);
    return chunk;
}

class ParameterRoundTrip : public testing::TestWithParam<Edition> {
protected:
    void SetUp() override { ASSERT_NE(host.effect, nullptr); }

    // Every parameter written back as read, one at a time: the chunk stays.
    void expect_every_parameter_kept(const std::string& state)
    {
        const std::vector<unsigned char> before = host.chunk();
        for (VstInt32 p = 0; p < host.effect->numParams; ++p) {
            host.set(p, host.get(p));
            ASSERT_EQ(host.chunk(), before) << state << ": parameter " << p << " \"" << host.name(p) << "\"";
        }
    }

    TestHost host{GetParam().module};
};

TEST_P(ParameterRoundTrip, InitialValuesOffTheirStepsStay)
{
    const std::vector<unsigned char> initial = host.chunk();
    // Off the 0.01 grid from 0.125; and a step that is no exact float.
    EXPECT_EQ(chunk_float(initial, torque), 0.333f);
    EXPECT_EQ(chunk_float(initial, low_pass_q), 5.61f);
    expect_every_parameter_kept("initial");
    EXPECT_EQ(host.effect->numParams, 16);
}

TEST_P(ParameterRoundTrip, StoredValuesStay)
{
    const struct {
        int index;
        float value;
    } stored[] = {{torque, 0.333f}, {torque, 0.3f}, {low_pass_q, 5.61f}, {low_pass_q, 7.9f}, {torque, 1.0f},
                  {low_pass_q, 0.5f}, {low_pass_q, 2.0f / 3.0f}, {torque, 0.125f}};
    const std::vector<unsigned char> initial = host.chunk();
    for (const auto& s : stored) {
        ASSERT_EQ(host.set_chunk(with_float(initial, s.index, s.value)), 0);
        ASSERT_EQ(chunk_float(host.chunk(), s.index), s.value);
        expect_every_parameter_kept(host.name(s.index) + " " + std::to_string(s.value));
    }
}

TEST_P(ParameterRoundTrip, RandomStoredValuesStay)
{
    std::mt19937 random(20260u);
    const std::vector<unsigned char> initial = host.chunk();
    const int controls = 16 - (GetParam().module == std::string(POLY_EDITION_PATH) ? 2 : 0);
    for (int round = 0; round < 50; ++round) {
        std::vector<unsigned char> chunk = initial;
        // Each control anywhere in its range, by way of its normalised value
        // and a nudge off it: values the arithmetic reaches and values it
        // does not.
        for (int p = 0; p < controls; ++p) {
            host.set(p, std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
            const float value = chunk_float(host.chunk(), p);
            chunk = with_float(chunk, p, random() % 2 ? value : value * (1.0f + 1e-6f));
        }
        if (controls < 16) {
            chunk = with_float(chunk, controls, static_cast<float>(1 + random() % 8));  // polyphony
            chunk = with_float(chunk, controls + 1, static_cast<float>(random() % 4));  // tuning
        }
        ASSERT_EQ(host.set_chunk(chunk), 0);
        expect_every_parameter_kept("round " + std::to_string(round));
    }
}

// A value that is not the one read back goes through the arithmetic as
// before: Torque's 0.333 then lands on its grid.
TEST_P(ParameterRoundTrip, OtherValuesAreStoredByTheArithmetic)
{
    const float read = host.get(torque);
    host.set(torque, std::nextafter(read, 1.0f));
    EXPECT_EQ(chunk_float(host.chunk(), torque), 0.335f);
    host.set(torque, 0.5f);
    EXPECT_FLOAT_EQ(chunk_float(host.chunk(), torque), 0.565f);
    host.set(low_pass_q, std::nextafter(host.get(low_pass_q), 0.0f));
    EXPECT_EQ(chunk_float(host.chunk(), low_pass_q), 5.60999966f);
}

INSTANTIATE_TEST_SUITE_P(Editions, ParameterRoundTrip, testing::ValuesIn(editions),
                         [](const testing::TestParamInfo<Edition>& edition) { return std::string(edition.param.name); });

}  // namespace

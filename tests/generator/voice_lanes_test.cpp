// The mechanics of voices side by side: the transposition of outputs, lanes
// written into packed coefficient fields and repeated past the last voice,
// and both channels of each voice in one vector computing each lane as the
// one-voice arithmetic does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "voice_lanes.h"

namespace {

using lanes::float4;
using lanes::float8;

template <typename V, int W>
void expect_transposed(V (&rows)[W])
{
    for (int i = 0; i < W; ++i)
        for (int k = 0; k < W; ++k) rows[i][k] = static_cast<float>(10 * i + k);
    voice_lanes::transpose(rows);
    for (int k = 0; k < W; ++k)
        for (int i = 0; i < W; ++i) EXPECT_EQ(rows[k][i], static_cast<float>(10 * i + k)) << k << ", " << i;
}

TEST(VoiceLanes, TransposesSquaresOfFourAndEight)
{
    float4 four[4];
    expect_transposed(four);
    float8 eight[8];
    expect_transposed(eight);
}

// Rows of 2W lanes: row k afterwards holds lane k of every row in its low
// half and lane W + k in its high half.
template <typename P, int W>
void expect_halves_transposed(P (&rows)[W])
{
    for (int i = 0; i < W; ++i)
        for (int k = 0; k < 2 * W; ++k) rows[i][k] = static_cast<float>(100 * i + k);
    voice_lanes::transpose_halves(rows);
    for (int k = 0; k < W; ++k)
        for (int i = 0; i < W; ++i) {
            EXPECT_EQ(rows[k][i], static_cast<float>(100 * i + k)) << k << ", " << i;
            EXPECT_EQ(rows[k][W + i], static_cast<float>(100 * i + W + k)) << k << ", " << i;
        }
}

TEST(VoiceLanes, TransposesBothHalvesOfPackedRows)
{
    float8 four[4];
    expect_halves_transposed(four);
    lanes::float16 eight[8];
    expect_halves_transposed(eight);
}

struct one_voice {
    float a, b;
};
struct packed_fields {
    float8 a, b;  // four voices, each field in both halves
};

TEST(VoiceLanes, PackedFieldsTakeAVoiceInBothHalvesAndRepeatTheLastInEach)
{
    packed_fields lanes{};
    for (int k = 0; k < 3; ++k)
        voice_lanes::set_lane<4>(lanes, k, one_voice{static_cast<float>(k + 1), static_cast<float>(-(k + 1))});
    voice_lanes::repeat_lane<packed_fields, 4>(lanes, 2);
    const float a[8] = {1, 2, 3, 3, 1, 2, 3, 3};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(lanes.a[k], a[k]) << k;
        EXPECT_EQ(lanes.b[k], -a[k]) << k;
    }
}

// Each lane of a packed pair against the same expression on floats: sums,
// differences, negation, products by a float, by a value of each voice and
// by a packed coefficient, in both orders.
TEST(VoiceLanes, PackedChannelsComputeEachLaneAsOneVoice)
{
    using packed = voice_lanes::packed_stereo<float4, float8>;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int round = 0; round < 200; ++round) {
        float4 l, r, g;
        float8 c;
        for (int k = 0; k < 4; ++k) {
            l[k] = value(random);
            r[k] = value(random);
            g[k] = value(random);
        }
        for (int k = 0; k < 8; ++k) c[k] = value(random);
        const packed x(l, r), y(r, l);
        const packed got = 2.0f * (((x - y * g) * c) + (-(c * x) * 0.25f)) - g * y;
        for (int k = 0; k < 8; ++k) {
            const int voice = k % 4;
            const float xs = k < 4 ? l[voice] : r[voice], ys = k < 4 ? r[voice] : l[voice];
            const float want = 2.0f * (((xs - ys * g[voice]) * c[k]) + (-(c[k] * xs) * 0.25f)) - g[voice] * ys;
            EXPECT_EQ(std::memcmp(&got.v[k], &want, sizeof want), 0) << "lane " << k;
        }
        const float4 left = got.left(), right = got.right();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(left[k], got.v[k]);
            EXPECT_EQ(right[k], got.v[4 + k]);
        }
    }
}

}  // namespace

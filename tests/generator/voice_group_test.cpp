// Voices rendered side by side (compute_group) against the same voices each
// rendered by its own compute: every output sample, every history and every
// cache must have the same bits, at every lane width the build uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "float_mode.h"
#include "lane_forms.h"
#include "lane_math.h"
#include "mydsp.h"
#include "voice_group.h"

namespace {

constexpr int most_voices = 8;

bool same_bits(const void* a, const void* b, size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

template <typename T>
bool same_cache(const T& a, const T& b)
{
    return a.valid == b.valid && (!a.valid || (same_bits(a.key, b.key, sizeof a.key) &&
                                               same_bits(&a.result, &b.result, sizeof a.result)));
}

// The first field whose bits differ, or an empty text.
std::string differing_field(const mydsp& a, const mydsp& b)
{
#define ORVEK_COMPARE(field) \
    if (!same_bits(&a.field, &b.field, sizeof a.field)) return #field;
#define ORVEK_COMPARE_SMOOTHED(name) ORVEK_COMPARE(name) ORVEK_COMPARE(name##_s)
#define ORVEK_COMPARE_SECTION(name) ORVEK_COMPARE(name##_l) ORVEK_COMPARE(name##_r)
#define ORVEK_COMPARE_HISTORY(type, name, frames) ORVEK_COMPARE(name)
    MYDSP_SMOOTHED_CONTROLS(ORVEK_COMPARE_SMOOTHED)
    MYDSP_FILTER_SECTIONS(ORVEK_COMPARE_SECTION)
    MYDSP_HISTORIES(ORVEK_COMPARE_HISTORY)
    ORVEK_COMPARE(rest.reached)
    ORVEK_COMPARE(rest.frames_to_check)
#undef ORVEK_COMPARE_HISTORY
#undef ORVEK_COMPARE_SECTION
#undef ORVEK_COMPARE_SMOOTHED
#undef ORVEK_COMPARE
#define ORVEK_COMPARE_CACHE(name) \
    if (!same_cache(a.caches.name, b.caches.name)) return "caches." #name;
    ORVEK_COMPARE_CACHE(envelope_pole)
    ORVEK_COMPARE_CACHE(modulator_step)
    ORVEK_COMPARE_CACHE(highpass)
    ORVEK_COMPARE_CACHE(lowpass)
    ORVEK_COMPARE_CACHE(equaliser)
    ORVEK_COMPARE_CACHE(compressor_gain)
#undef ORVEK_COMPARE_CACHE
    return "";
}

// The same voices twice: rendered as a group and one by one.
struct Voices {
    explicit Voices(int count, int lane_math) : size(count)
    {
        for (int k = 0; k < size; ++k)
            for (auto* set : {&grouped, &alone}) {
                (*set)[k].reset(new mydsp());
                (*set)[k]->init(48000);
                (*set)[k]->lane_math = lane_math;
            }
    }

    // f(voice, k) on both copies of every voice.
    template <typename F>
    void set(F f)
    {
        for (int k = 0; k < size; ++k) {
            f(*grouped[k], k);
            f(*alone[k], k);
        }
    }

    // One block of n frames of both: the first difference, or an empty text.
    std::string render(int n)
    {
        std::vector<float> out(static_cast<size_t>(4 * most_voices * n));
        float* channels[2 * most_voices][2];
        float** outputs[most_voices];
        grouped_dsp* group[most_voices];
        for (int k = 0; k < size; ++k) {
            for (int set = 0; set < 2; ++set)
                for (int c = 0; c < 2; ++c) channels[2 * k + set][c] = &out[static_cast<size_t>(((2 * k + set) * 2 + c) * n)];
            outputs[k] = channels[2 * k];
            group[k] = grouped[k].get();
        }
        grouped[0]->compute_group(size, group, n, nullptr, outputs);
        for (int k = 0; k < size; ++k) alone[k]->compute(n, nullptr, channels[2 * k + 1]);
        for (int k = 0; k < size; ++k) {
            const std::string field = differing_field(*grouped[k], *alone[k]);
            if (!field.empty()) return "voice " + std::to_string(k) + " " + field;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (!same_bits(&channels[2 * k][c][i], &channels[2 * k + 1][c][i], sizeof(float)))
                        return "voice " + std::to_string(k) + " channel " + std::to_string(c) + " frame " +
                               std::to_string(i) + " of " + std::to_string(n) + ": " +
                               std::to_string(channels[2 * k][c][i]) + " against " +
                               std::to_string(channels[2 * k + 1][c][i]);
        }
        return "";
    }

    int size;
    std::unique_ptr<mydsp> grouped[most_voices], alone[most_voices];
};

struct GroupCase {
    const char* name;
    int voices;
    int block;  // frames; 0: random lengths 1 ... 300
    bool flushed;
    int seconds = 3;  // 9: long enough for released voices to die away into their turning rest
};


class VoiceGroup : public testing::TestWithParam<GroupCase> {};

// Notes starting, ending, restarting and gliding at different blocks on
// different voices, controls moving on some, voices at rest beside sounding
// ones.
TEST_P(VoiceGroup, RendersEachVoiceAsItsOwnCompute)
{
    const GroupCase& c = GetParam();
    for (const int form : lane_forms()) {
        SCOPED_TRACE("lane form " + std::to_string(form));
        const DenormalMode mode(c.flushed);
        Voices voices(c.voices, form);
        std::mt19937 random(static_cast<unsigned>(c.voices * 131 + c.block));
        long done = 0;
        for (int block = 0; done < 48000L * c.seconds; ++block) {
            voices.set([&](mydsp& g, int k) {
                const long start = 2400L * k;
                if (done >= start && g.gate == 0.0f && done < start + 60000) {
                    g.gate = 1.0f;
                    g.freq = 80.0f + 37.5f * static_cast<float>(k * k);
                }
                if (done >= start + 30000 + 1000L * k) g.gate = 0.0f;
                // After the voices have died away, notes on some of them again.
                if (done >= 48000L * 8 + 4800L * k && k % 2 == 0 && g.gate == 0.0f) g.gate = 1.0f;
                if (k % 3 == 1 && block % 5 == 0) g.freq = 60.0f + 9.5f * static_cast<float>(block % 200);
                if (k % 4 == 2 && block % 7 == 0) g.lp_freq = 0.2f + 0.05f * static_cast<float>(block % 11);
                if (k == 3 && block % 13 == 0) g.ctrl_value_in = static_cast<float>(block % 128);
                if (k == 5 && block % 17 == 0) g.notch_freq = 100.0f + static_cast<float>(block % 900);
            });
            const int n = c.block > 0 ? c.block : 1 + static_cast<int>(random() % 300);
            const std::string fault = voices.render(n);
            ASSERT_EQ(fault, "") << "block " << block << " at frame " << done;
            done += n;
        }
    }
}

const GroupCase cases[] = {
    {"Two_Block1", 2, 1, false},      {"Three_Block7", 3, 7, false},    {"Four_Block32", 4, 32, false},
    {"Four_Block33", 4, 33, true},    {"Five_Block64", 5, 64, false},   {"Six_Block100", 6, 100, true},
    {"Seven_Block256", 7, 256, false}, {"Eight_Block1", 8, 1, true},   {"Eight_Block256", 8, 256, false},
    {"Eight_Irregular", 8, 0, false}, {"Eight_IrregularFlushed", 8, 0, true}, {"One_Block64", 1, 64, false},
    {"Eight_TurningRest", 8, 0, true, 9}, {"Five_TurningRest_Block256", 5, 256, true, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, VoiceGroup, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<GroupCase>& test) { return std::string(test.param.name); });

}  // namespace

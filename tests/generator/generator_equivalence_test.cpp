// The optimised generator against the straightforward evaluation of its chain
// (reference_generator): every output sample and every history must have the
// same bits, whatever the scenario, the block size and the denormal mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mydsp.h"
#include "control_cells.h"
#include "float_mode.h"
#include "lane_forms.h"
#include "lane_math.h"
#include "reference_generator.h"
#include "rest.h"

namespace {

using control_values = float[reference_generator::control_count];

// Equal bits, or both NaN. Which NaN an operation on two NaNs gives depends
// on the order of its operands, and for a commutative operation the compiler
// picks that order: a NaN's sign and payload are not part of the arithmetic.
bool same_value(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool same_value(int32_t a, int32_t b)
{
    return a == b;
}

template <typename T, size_t N>
bool same_values(const T (&a)[N], const T (&b)[N])
{
    return std::equal(a, a + N, b, [](T x, T y) { return same_value(x, y); });
}

// The first history whose bits differ, or an empty text.
std::string differing_history(const mydsp& g, const reference_generator::histories& r)
{
#define ORVEK_COMPARE(field) \
    if (!same_values(g.field, r.field)) return #field;
#define ORVEK_COMPARE_SMOOTHED(name) ORVEK_COMPARE(name##_s)
#define ORVEK_COMPARE_SECTION(name) ORVEK_COMPARE(name##_l) ORVEK_COMPARE(name##_r)
#define ORVEK_COMPARE_HISTORY(type, name, frames) ORVEK_COMPARE(name)
    MYDSP_SMOOTHED_CONTROLS(ORVEK_COMPARE_SMOOTHED)
    MYDSP_FILTER_SECTIONS(ORVEK_COMPARE_SECTION)
    MYDSP_HISTORIES(ORVEK_COMPARE_HISTORY)
#undef ORVEK_COMPARE_HISTORY
#undef ORVEK_COMPARE_SECTION
#undef ORVEK_COMPARE_SMOOTHED
#undef ORVEK_COMPARE
    return "";
}

// Sets the controls of the block with number `block` that starts at frame
// `first_frame`; the controls hold the previous block's values.
using ControlSequence = std::function<void(int rate, long block, long first_frame, float* controls)>;

struct Scenario {
    const char* name;
    int rate;
    double seconds;
    ControlSequence controls;
};

void initial(float* controls)
{
    std::copy(std::begin(reference_generator::initial_values), std::end(reference_generator::initial_values),
              controls);
}

// Gate values in turn, 0.1 s each, "freq" changing with every value.
void gate_values(int rate, long first_frame, float* controls)
{
    static constexpr float gates[] = {1.0f, 0.5f, -1.0f, 0.5f, 0.0f, -1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f};
    const long step = first_frame / (rate / 10);
    controls[reference_generator::gate] = gates[step % 11];
    controls[reference_generator::freq] = 100.0f + 37.0f * static_cast<float>(step % 7);
}

// Filter corners at and past the ends of their ranges, 0.2 s each: "Low Pass
// Freq" 1 with full tracking at 2000 Hz puts the corner at 20 MHz.
void extreme_filters(int rate, long first_frame, float* controls)
{
    using g = reference_generator;
    controls[g::gate] = 1.0f;
    switch ((first_frame / (rate / 5)) % 5) {
    case 0:
        controls[g::lp_freq] = 1.0f;
        controls[g::lp_tracking] = 1.0f;
        controls[g::freq] = 2000.0f;
        break;
    case 1:
        controls[g::hp_freq] = 1.0f;
        controls[g::hp_tracking] = 1.0f;
        controls[g::hp_q] = 10.0f;
        controls[g::lp_q] = 7.9f;
        break;
    case 2:
        controls[g::hp_freq] = 0.0f;
        controls[g::lp_freq] = 0.0f;
        controls[g::hp_q] = 0.5f;
        controls[g::lp_q] = 0.5f;
        controls[g::freq] = 40.0f;
        break;
    case 3:
        controls[g::lp_freq] = 0.7f;
        controls[g::hp_q] = 0.707f;
        controls[g::lp_q] = 0.707f;
        controls[g::hardness] = 10.0f;
        controls[g::ctrl_value_in] = 127.0f;
        controls[g::notch_q] = 0.1f;
        controls[g::notch_gain] = 8.0f;
        break;
    default:
        controls[g::notch_q] = 100.0f;
        controls[g::notch_gain] = 0.0f;
        controls[g::notch_freq] = 100.0f;
        break;
    }
}

const Scenario scenarios[] = {
    {"HeldNote", 48000, 2.5, [](int, long, long, float* c) { reference_scenario::held_note(c); }},
    {"Pattern", 48000, 3.0, [](int rate, long, long first, float* c) { reference_scenario::pattern(rate, first, c); }},
    {"Automation", 48000, 1.0, [](int, long block, long, float* c) { reference_scenario::automation(block, c); }},
    {"AnywhereInTheRanges", 48000, 1.0,
     [](int, long block, long, float* c) { reference_scenario::random_controls(block, c, 0.0f); }},
    {"GateValues", 48000, 1.1, [](int rate, long, long first, float* c) { gate_values(rate, first, c); }},
    {"TorqueZero", 48000, 1.0,
     [](int rate, long, long first, float* c) {
         reference_scenario::pattern(rate / 4, first, c);
         c[reference_generator::torque] = 0.0f;
     }},
    {"ExtremeFilters", 48000, 1.0, [](int rate, long, long first, float* c) { extreme_filters(rate, first, c); }},
    {"BeyondTheRanges", 48000, 0.5,
     [](int, long block, long, float* c) { reference_scenario::random_controls(block, c, 1.0f); }},
    {"Silence", 48000, 0.5,
     [](int, long, long, float* c) {
         reference_scenario::held_note(c);
         c[reference_generator::ctrl_value_in] = 0.0f;
     }},
    {"Rate44100", 44100, 1.0,
     [](int rate, long, long first, float* c) { reference_scenario::pattern(rate, first, c); }},
    {"Rate192000", 192000, 0.5, [](int, long, long, float* c) { reference_scenario::held_note(c); }},
    {"Rate1", 1, 3000.0, [](int, long block, long, float* c) { reference_scenario::random_controls(block, c, 0.0f); }},
};

// Frames per block: -1 stands for an irregular sequence of block sizes.
const int block_sizes[] = {1, 4, 13, 32, 64, 100, 256, 1024, -1};

int block_length(int block_size, long block)
{
    static constexpr int irregular[] = {1, 7, 64, 500, 0, 1, 1228, 199, 63, 65, 2048};
    return block_size > 0 ? block_size : irregular[block % 11];
}


class GeneratorEquivalence : public testing::TestWithParam<std::tuple<Scenario, int, bool, int>> {};

TEST_P(GeneratorEquivalence, MatchesTheStraightforwardEvaluationBitForBit)
{
    const Scenario& scenario = std::get<0>(GetParam());
    const int block_size = std::get<1>(GetParam());
    const DenormalMode mode(std::get<2>(GetParam()));

    std::unique_ptr<mydsp> optimised(new mydsp());
    optimised->init(scenario.rate);
    optimised->lane_math = std::get<3>(GetParam());
    const ControlCells cells(*optimised);
    reference_generator reference;
    reference.init(scenario.rate);

    const long total = static_cast<long>(scenario.seconds * scenario.rate);
    std::vector<float> left(4096), right(4096), ref_left(4096), ref_right(4096);
    control_values controls;
    initial(controls);
    long done = 0;
    for (long block = 0; done < total; ++block) {
        const int n = static_cast<int>(std::min<long>(block_length(block_size, block), total - done));
        scenario.controls(scenario.rate, block, done, controls);
        for (int c = 0; c < reference_generator::control_count; ++c) {
            ASSERT_NE(cells.cell(c), nullptr) << reference_generator::labels[c];
            *cells.cell(c) = controls[c];
            reference.controls[c] = controls[c];
        }

        // Sentinels: a write past count shows in the frame after the block.
        std::fill_n(left.begin(), n + 1, 7.0f);
        std::fill_n(right.begin(), n + 1, 7.0f);
        float* outputs[2] = {left.data(), right.data()};
        optimised->compute(n, nullptr, outputs);
        reference.compute(n, ref_left.data(), ref_right.data());

        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (!same_value(left[k], ref_left[k]) || !same_value(right[k], ref_right[k]))
                FAIL() << "frame " << done + i << ": " << left[k] << ", " << right[k] << " instead of "
                       << ref_left[k] << ", " << ref_right[k];
        }
        ASSERT_EQ(left[static_cast<size_t>(n)], 7.0f) << "written past the block";
        ASSERT_EQ(right[static_cast<size_t>(n)], 7.0f) << "written past the block";
        const std::string history = differing_history(*optimised, reference.state);
        ASSERT_EQ(history, "") << "after frame " << done + n;
        done += n;
    }
}

std::string case_name(const testing::TestParamInfo<std::tuple<Scenario, int, bool, int>>& info)
{
    static const char* const forms[] = {"_LibraryCalls", "_FourLanes", "_EightLanes", "_SixteenLanes"};
    const int block_size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" +
           (block_size > 0 ? "Block" + std::to_string(block_size) : std::string("Irregular")) +
           (std::get<2>(info.param) ? "_Flushed" : "") + forms[std::get<3>(info.param)];
}

// Every block size in the form this machine takes; the other forms (each
// its own build of the chain) at one frame, a chunk and irregular blocks.
const int other_forms_block_sizes[] = {1, 64, -1};

std::vector<int> other_lane_forms()
{
    std::vector<int> forms = lane_forms();
    forms.pop_back();
    return forms;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GeneratorEquivalence,
                         testing::Combine(testing::ValuesIn(scenarios), testing::ValuesIn(block_sizes),
                                          testing::Bool(), testing::Values(lane_forms().back())),
                         case_name);
INSTANTIATE_TEST_SUITE_P(OtherForms, GeneratorEquivalence,
                         testing::Combine(testing::ValuesIn(scenarios), testing::ValuesIn(other_forms_block_sizes),
                                          testing::Bool(), testing::ValuesIn(other_lane_forms())),
                         case_name);

// The generator and the straightforward evaluation, both from init, fed the
// same controls.
struct SideBySide {
    std::unique_ptr<mydsp> optimised{new mydsp()};
    const ControlCells cells{*optimised};
    reference_generator reference;
    control_values controls;

    explicit SideBySide(int rate)
    {
        optimised->init(rate);
        reference.init(rate);
        initial(controls);
    }

    // One block of n frames of both: the first frame or history whose bits
    // differ, or an empty text. `done` frames came before.
    std::string render(int n, long done)
    {
        for (int c = 0; c < reference_generator::control_count; ++c) {
            *cells.cell(c) = controls[c];
            reference.controls[c] = controls[c];
        }
        std::vector<float> left(static_cast<size_t>(n)), right(left), ref_left(left), ref_right(left);
        float* outputs[2] = {left.data(), right.data()};
        optimised->compute(n, nullptr, outputs);
        reference.compute(n, ref_left.data(), ref_right.data());
        for (size_t k = 0; k < left.size(); ++k)
            if (!same_value(left[k], ref_left[k]) || !same_value(right[k], ref_right[k]))
                return "frame " + std::to_string(done + static_cast<long>(k)) + ": " + std::to_string(left[k]) +
                       " instead of " + std::to_string(ref_left[k]);
        const std::string history = differing_history(*optimised, reference.state);
        return history.empty() ? "" : history + " after frame " + std::to_string(done + n);
    }
};

// A control taking a value from a time on; control -1 flushes denormals from
// then on instead.
struct Event {
    double at;  // s
    int control;
    float value;
};

// The controls of the block starting at frame `done` take the values of the
// events that fall into it.
template <size_t N>
void apply_events(const Event (&events)[N], int rate, int block, long done, float* controls,
                  std::unique_ptr<DenormalMode>& mode)
{
    for (const Event& e : events) {
        if (done != static_cast<long>(e.at * rate) / block * block) continue;
        if (e.control < 0)
            mode.reset(new DenormalMode(true));
        else
            controls[e.control] = e.value;
    }
}

// A generator that has never sounded settles into a rest, where compute only
// repeats its silent frame. Whatever happens around the rest (controls that
// change, a note, another floating-point mode), it renders what the
// straightforward evaluation renders, and leaves the same histories.
TEST(GeneratorRest, SkipsOnlyWhatWouldNotChangeAnything)
{
    constexpr int rate = 48000, block = 256;
    SideBySide both(rate);
    const Event events[] = {{1.0, reference_generator::notch_gain, 2.0f},
                            {2.0, reference_generator::hp_q, 7.0f},
                            {3.0, -1, 0.0f},  // denormals flushed from here on
                            {4.0, reference_generator::gate, 1.0f}};
    std::unique_ptr<DenormalMode> mode;
    long rests = 0, blocks_at_rest_before_the_note = 0;
    for (long done = 0; done < 5L * rate; done += block) {
        apply_events(events, rate, block, done, both.controls, mode);
        if (both.optimised->rest.reached) ++rests;
        ASSERT_EQ(both.render(block, done), "");
        if (done < 4L * rate) blocks_at_rest_before_the_note = rests;
    }
    // At rest for most of each silent second, after the smoothers settle.
    EXPECT_GT(blocks_at_rest_before_the_note, 4 * rate / block / 2);
    EXPECT_EQ(both.optimised->rest.reached, 0) << "a sounding note is never at rest";
}

// A released note dies away into a turning rest: its envelope exactly zero,
// its filters at fixed points, only the carrier turning and the equaliser
// and compressor running on a constant input. Notes, control changes and another
// floating-point mode around it render what the straightforward evaluation
// renders, histories included.
class GeneratorTurningRest : public testing::TestWithParam<int> {};

TEST_P(GeneratorTurningRest, TurnsOnlyWhatStillChanges)
{
    constexpr int rate = 48000;
    const int block = GetParam();
    const DenormalMode flushed(true);
    SideBySide both(rate);
    const Event events[] = {{0.0, reference_generator::gate, 1.0f},
                            {0.5, reference_generator::gate, 0.0f},
                            {25.0, reference_generator::notch_gain, 2.0f},  // breaks the rest
                            {30.0, reference_generator::gate, 1.0f},        // the next note where it would start
                            {30.3, reference_generator::gate, 0.0f}};
    std::unique_ptr<DenormalMode> mode;
    long turning = 0;
    for (long done = 0; done < 45L * rate; done += block) {
        apply_events(events, rate, block, done, both.controls, mode);
        if (both.optimised->rest.reached == rest::turning) {
            ++turning;
            EXPECT_FALSE(both.optimised->rests()) << "a turning rest needs its compute";
        }
        ASSERT_EQ(both.render(block, done), "");
    }
    // Turning for seconds before the control change (when its last history
    // reaches its fixed point depends on the block size, to the last bit).
    EXPECT_GT(turning * block, 5L * rate);
}

std::string block_name(const testing::TestParamInfo<int>& info)
{
    return "Block" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Blocks, GeneratorTurningRest, testing::Values(1, 64, 256, 4096), block_name);

// A voice that has not sounded since it was cleared settles with only its
// controls computed (silent settling), when nothing its coefficients could
// be makes its zeros anything but +0. The same frames and histories as the
// straightforward evaluation in every case, silent settling or not.
struct SettlingCase {
    const char* name;
    std::function<void(float*)> controls;
    bool settles_silently;  // after the first frame
};

class GeneratorSilentSettling : public testing::TestWithParam<std::tuple<SettlingCase, int, bool>> {};

TEST_P(GeneratorSilentSettling, GivesTheStraightforwardFrames)
{
    const SettlingCase& settling = std::get<0>(GetParam());
    const int block = std::get<1>(GetParam());
    const DenormalMode mode(std::get<2>(GetParam()));
    constexpr int rate = 48000;
    SideBySide both(rate);
    settling.controls(both.controls);
    for (long done = 0; done < rate / 2; done += block) {
        ASSERT_EQ(both.render(block, done), "");
        if (done == 0) {
            EXPECT_EQ(rest::silent_settling(*both.optimised), settling.settles_silently);
        }
    }
    // A note after it starts as from the straightforward state.
    both.controls[reference_generator::gate] = 1.0f;
    for (long done = rate / 2; done < rate; done += block) ASSERT_EQ(both.render(block, done), "");
}

const SettlingCase settling_cases[] = {
    {"Initial", [](float*) {}, true},
    {"InRange", [](float* c) { reference_scenario::automation(3, c); c[reference_generator::gate] = 0.0f; },
     true},
    {"CornerPastHalfTheRate",
     [](float* c) {
         c[reference_generator::lp_freq] = 1.0f;
         c[reference_generator::lp_tracking] = 1.0f;
         c[reference_generator::freq] = 2000.0f;
     },
     false},
    {"NegativeDrive", [](float* c) { c[reference_generator::hardness] = -1.0f; }, false},
    {"CentrePastHalfTheRate", [](float* c) { c[reference_generator::notch_freq] = 30000.0f; }, false},
    {"GateBelowZero", [](float* c) { c[reference_generator::gate] = -1.0f; }, false},
};

std::string settling_name(const testing::TestParamInfo<std::tuple<SettlingCase, int, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_Block" + std::to_string(std::get<1>(info.param)) +
           (std::get<2>(info.param) ? "_Flushed" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorSilentSettling,
                         testing::Combine(testing::ValuesIn(settling_cases), testing::Values(1, 64, 4096),
                                          testing::Bool()),
                         settling_name);

}  // namespace

/*
 * Checks what a generator holds and reports apart from the sound itself: constants derived from
 * the rate, channel counts, control cells, the description given to a UI, and metadata. Tests that
 * depend on a rate or on initial values call init first; those on channels, description order and
 * metadata query a value-initialised object, because the answers must not depend on init. One
 * table of control cells serves both the reset and the clone tests. A UI that stores its calls
 * turns buildUserInterface into a list that can be compared. Floats are compared exactly, without
 * tolerance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mydsp.h"

namespace {

// Hands over sole ownership of an instance that is ready for compute. The rate goes to init as
// given, so callers can pass 0, negative or very high values to reach its clamping.
std::unique_ptr<mydsp> make_initialised(int rate)
{
    std::unique_ptr<mydsp> generator(new mydsp());
    generator->init(rate);
    return generator;
}

// ---------------------------------------------------------------- constants

struct ConstantsCase {
    int rate;
    // The rate limited to 1 .. 192000: 0 and -5 give 1, 384000 gives 192000. The constants below
    // follow from this value, not from the requested rate.
    float clamped_rate;
    float inv_rate;
    float two_pi_over_rate;
    float pi_over_rate;
    // Agrees with exp(-2500 / clamped_rate): 0.944888 at 44100, while at rate 1 exp(-2500) is too
    // small for a float and becomes exactly 0.
    float knee_pole;
    // Agrees with exp(-1250 / clamped_rate), which also underflows to 0 at rate 1.
    float attack_pole;
    // Agrees with exp(-2 / clamped_rate). This exponent stays small at rate 1, so the pole is
    // 0.1353 there and not 0.
    float release_pole;
};

class GeneratorConstants : public testing::TestWithParam<ConstantsCase> {};

// The requested rate and the clamped one are kept apart: for -5 the object still reports -5 while
// it computes with 1. A change that stores the clamped value as the sample rate fails here.
TEST_P(GeneratorConstants, FollowTheClampedRate)
{
    const ConstantsCase& c = GetParam();
    const auto generator = make_initialised(c.rate);
    EXPECT_EQ(generator->getSampleRate(), c.rate);
    EXPECT_EQ(generator->sample_rate, c.rate);
    EXPECT_EQ(generator->clamped_rate, c.clamped_rate);
    EXPECT_EQ(generator->inv_rate, c.inv_rate);
    EXPECT_EQ(generator->two_pi_over_rate, c.two_pi_over_rate);
    EXPECT_EQ(generator->pi_over_rate, c.pi_over_rate);
    EXPECT_EQ(generator->knee_pole, c.knee_pole);
    // The weight has no column of its own in the table: it must be the exact float complement of
    // the pole, so at rate 1, where the pole is 0, it is 1.
    EXPECT_EQ(generator->knee_weight, 1.0f - c.knee_pole);
    EXPECT_EQ(generator->attack_pole, c.attack_pole);
    EXPECT_EQ(generator->release_pole, c.release_pole);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, GeneratorConstants,
    testing::Values(ConstantsCase{44100, 44100.0f, 2.2675737e-05f, 1.4247585e-04f, 7.1237926e-05f, 0.94488758f,
                                  0.97205329f, 0.99995464f},
                    // Rates below 1 run with the constants of rate 1.
                    ConstantsCase{0, 1.0f, 1.0f, 6.2831855f, 3.1415927f, 0.0f, 0.0f, 0.13533528f},
                    ConstantsCase{-5, 1.0f, 1.0f, 6.2831855f, 3.1415927f, 0.0f, 0.0f, 0.13533528f}));

// Compares with a second instance at the limit instead of with literals, so the test holds for
// whatever values the limit gives. Only the reported rate may differ between the two.
TEST(GeneratorConstants, RateAbove192kRunsWithTheConstantsOf192k)
{
    const auto above = make_initialised(384000);
    const auto at_limit = make_initialised(192000);
    EXPECT_EQ(above->getSampleRate(), 384000);
    EXPECT_EQ(above->clamped_rate, 192000.0f);
    EXPECT_EQ(above->inv_rate, at_limit->inv_rate);
    EXPECT_EQ(above->two_pi_over_rate, at_limit->two_pi_over_rate);
    EXPECT_EQ(above->pi_over_rate, at_limit->pi_over_rate);
    EXPECT_EQ(above->knee_pole, at_limit->knee_pole);
    EXPECT_EQ(above->knee_weight, at_limit->knee_weight);
    EXPECT_EQ(above->attack_pole, at_limit->attack_pole);
    EXPECT_EQ(above->release_pole, at_limit->release_pole);
}

// ---------------------------------------------------------------- channels

TEST(GeneratorChannels, NoInputsTwoOutputs)
{
    mydsp generator{};
    EXPECT_EQ(generator.getNumInputs(), 0);
    EXPECT_EQ(generator.getNumOutputs(), 2);
}

// A channel index and the rate expected for it, where -1 means that there is no such channel.
struct RateCase {
    int channel;
    int output_rate;
};

class GeneratorOutputRate : public testing::TestWithParam<RateCase> {};

TEST_P(GeneratorOutputRate, IsOneForTheTwoOutputsOnly)
{
    mydsp generator{};
    EXPECT_EQ(generator.getOutputRate(GetParam().channel), GetParam().output_rate);
}

// Covers both valid channels and the nearest index outside on either side, 2 and -1, so a bound
// that is off by one or a missing check for negative indices shows.
INSTANTIATE_TEST_SUITE_P(Channels, GeneratorOutputRate,
                         testing::Values(RateCase{0, 1}, RateCase{1, 1}, RateCase{2, -1}, RateCase{-1, -1}));

// With no inputs even channel 0 is out of range, so it gets the same -1 as channel 1.
TEST(GeneratorChannels, InputRateIsNone)
{
    mydsp generator{};
    EXPECT_EQ(generator.getInputRate(0), -1);
    EXPECT_EQ(generator.getInputRate(1), -1);
}

// ---------------------------------------------------------------- controls

struct ControlCell {
    const char* name;
    // A pointer to member, not an address: one table can then be applied to any instance with .*
    // or ->*.
    float mydsp::*cell;
    float initial;
};

// These values must agree with those in the expected UI description further down. A new control
// needs an entry here, or neither the reset test nor the clone test looks at it.
const ControlCell control_cells[] = {
    {"ctrl_value_in", &mydsp::ctrl_value_in, 60.0f},
    {"notch_freq", &mydsp::notch_freq, 1000.0f},
    {"notch_gain", &mydsp::notch_gain, 0.17f},
    {"hardness", &mydsp::hardness, 0.5f},
    {"hp_freq", &mydsp::hp_freq, 0.135f},
    {"hp_tracking", &mydsp::hp_tracking, 0.09f},
    {"hp_q", &mydsp::hp_q, 4.88f},
    {"lp_freq", &mydsp::lp_freq, 0.49f},
    {"lp_tracking", &mydsp::lp_tracking, 0.09f},
    {"lp_q", &mydsp::lp_q, 5.61f},
    {"notch_q", &mydsp::notch_q, 2.0f},
    {"torque", &mydsp::torque, 0.333f},
    {"freq", &mydsp::freq, 200.0f},
    {"gate", &mydsp::gate, 0.0f},
    {"index", &mydsp::index, 36.46f},
    {"ratio", &mydsp::ratio, 1.03f},
};

TEST(GeneratorLifecycle, InitPutsEveryControlCellBackToItsInitialValue)
{
    mydsp generator{};
    generator.init(48000);
    // -123.5 is the initial value of no control, so a cell that the second init leaves alone
    // cannot pass by chance. The value is also exact in a float.
    for (const ControlCell& c : control_cells) generator.*c.cell = -123.5f;
    generator.init(48000);
    for (const ControlCell& c : control_cells) EXPECT_EQ(generator.*c.cell, c.initial) << c.name;
}

// The reused instance differs from the fresh one in its rate, its "Low Pass Q" and 2000 frames of
// history. A single leftover from any of these would change the second render.
TEST(GeneratorLifecycle, InitAfterRenderingRendersLikeAFreshInstance)
{
    constexpr int frames = 2000;
    std::vector<float> fresh_l(frames), fresh_r(frames), again_l(frames), again_r(frames);

    const auto fresh = make_initialised(44100);
    fresh->gate = 1.0f;
    float* fresh_out[2] = {fresh_l.data(), fresh_r.data()};
    fresh->compute(frames, nullptr, fresh_out);

    const auto reused = make_initialised(48000);
    reused->gate = 1.0f;
    reused->lp_q = 7.0f;
    float* again_out[2] = {again_l.data(), again_r.data()};
    // This render only puts the histories in motion. Its output is overwritten by the second
    // compute, which writes to the same buffers.
    reused->compute(frames, nullptr, again_out);
    reused->init(44100);
    // Needed again, because init has put the gate back to 0; without it the reused instance would
    // render no note.
    reused->gate = 1.0f;
    reused->compute(frames, nullptr, again_out);

    // Comparing bytes is stricter than ==, as it also tells -0 from +0.
    EXPECT_EQ(std::memcmp(fresh_l.data(), again_l.data(), frames * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(fresh_r.data(), again_r.data(), frames * sizeof(float)), 0);
}

// A clone takes over the type and nothing else: neither the rate, nor the controls, nor the 64
// frames of history. It has to go through init before its controls hold their initial values;
// until then "Low Pass Q", for one, is 0 and not 5.61.
TEST(GeneratorLifecycle, CloneIsZeroedAndUninitialised)
{
    const auto original = make_initialised(44100);
    original->gate = 1.0f;
    float left[64], right[64];
    float* outputs[2] = {left, right};
    original->compute(64, nullptr, outputs);

    // The clone comes as a raw pointer that the caller owns. The pointer from the cast below only
    // borrows it.
    std::unique_ptr<dsp> copy(original->clone());
    auto* cloned = dynamic_cast<mydsp*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getSampleRate(), 0);
    for (const ControlCell& c : control_cells) EXPECT_EQ(cloned->*c.cell, 0.0f) << c.name;

    const std::unique_ptr<mydsp> created(new mydsp());
    // Compares the whole object, so histories and constants without a check of their own are
    // covered too. The bytes include what the implementation stores for virtual calls, which
    // matches because both objects are of the same class.
    EXPECT_EQ(std::memcmp(static_cast<const void*>(cloned), static_cast<const void*>(created.get()), sizeof(mydsp)),
              0);
}

// ---------------------------------------------------------------- control description

enum class Call { open_tab, open_horizontal, open_vertical, close, button, check_button, vertical_slider,
                  horizontal_slider, num_entry, horizontal_bargraph, vertical_bargraph, soundfile, declare };

// One call to the UI, with all possible arguments side by side. Arguments that a call does not
// have stay null, empty or 0, so that records of different calls can be compared field by field.
struct Recorded {
    Call call;
    std::string label;  // the key=value text for declare
    float* cell;
    float init, min, max, step;

    // The cell is compared by address: a slider with the right label and range that is bound to
    // the wrong member still counts as different.
    bool operator==(const Recorded& o) const
    {
        return call == o.call && label == o.label && cell == o.cell && init == o.init && min == o.min &&
               max == o.max && step == o.step;
    }
};

// GoogleTest finds this function through the namespace of Recorded and uses it in failure
// messages, where it would otherwise print raw bytes. The call appears as its number in the enum,
// so 7 is a horizontal slider.
void PrintTo(const Recorded& r, std::ostream* os)
{
    *os << "{call " << static_cast<int>(r.call) << ", \"" << r.label << "\", cell " << r.cell << ", " << r.init
        << ", " << r.min << ", " << r.max << ", " << r.step << "}";
}

// Stores the calls in the order they arrive and draws nothing. Every override goes through add,
// which fills in the arguments its call lacks.
class RecordingUI : public UI {
public:
    std::vector<Recorded> calls;

    void openTabBox(const char* label) override { add(Call::open_tab, label); }
    void openHorizontalBox(const char* label) override { add(Call::open_horizontal, label); }
    void openVerticalBox(const char* label) override { add(Call::open_vertical, label); }
    void closeBox() override { add(Call::close, ""); }
    void addButton(const char* label, float* cell) override { add(Call::button, label, cell); }
    void addCheckButton(const char* label, float* cell) override { add(Call::check_button, label, cell); }
    void addVerticalSlider(const char* label, float* cell, float init, float min, float max, float step) override
    {
        add(Call::vertical_slider, label, cell, init, min, max, step);
    }
    void addHorizontalSlider(const char* label, float* cell, float init, float min, float max, float step) override
    {
        add(Call::horizontal_slider, label, cell, init, min, max, step);
    }
    void addNumEntry(const char* label, float* cell, float init, float min, float max, float step) override
    {
        add(Call::num_entry, label, cell, init, min, max, step);
    }
    void addHorizontalBargraph(const char* label, float* cell, float min, float max) override
    {
        // A bargraph has no initial value, so 0 is passed explicitly; otherwise min would land in
        // the field for init.
        add(Call::horizontal_bargraph, label, cell, 0.0f, min, max);
    }
    void addVerticalBargraph(const char* label, float* cell, float min, float max) override
    {
        add(Call::vertical_bargraph, label, cell, 0.0f, min, max);
    }
    void addSoundfile(const char* label, const char*, Soundfile**) override { add(Call::soundfile, label); }
    void declare(float* cell, const char* key, const char* value) override
    {
        // Key and value are joined into the label, as in "midi=ctrl 1". Both must be non-null,
        // since they are turned into strings.
        add(Call::declare, std::string(key) + "=" + value, cell);
    }

private:
    void add(Call call, const std::string& label, float* cell = nullptr, float init = 0.0f, float min = 0.0f,
             float max = 0.0f, float step = 0.0f)
    {
        calls.push_back({call, label, cell, init, min, max, step});
    }
};

// The order is part of the check: a declare for a cell comes directly before the widget it
// describes. The object has not been through init, so its cells are still 0 and the initial values
// listed here must come from the description itself.
TEST(GeneratorControls, DescribesTheTwentyCallsInOrder)
{
    mydsp g{};
    RecordingUI ui;
    g.buildUserInterface(&ui);

    const std::vector<Recorded> expected = {
        {Call::open_vertical, "Morvandel_42qx", nullptr, 0, 0, 0, 0},
        {Call::declare, "midi=ctrl 1", &g.ctrl_value_in, 0, 0, 0, 0},
        {Call::horizontal_slider, "Ctrl Value IN (Ctrl 1)", &g.ctrl_value_in, 60.0f, 0.0f, 127.0f, 1.0f},
        {Call::horizontal_slider, "FreqNotch", &g.notch_freq, 1000.0f, 100.0f, 1000.0f, 1.0f},
        {Call::declare, "unit=lin", &g.notch_gain, 0, 0, 0, 0},
        {Call::horizontal_slider, "Gain", &g.notch_gain, 0.17f, 0.0f, 8.0f, 0.01f},
        {Call::horizontal_slider, "Harhdness", &g.hardness, 0.5f, 0.5f, 10.0f, 0.001f},
        {Call::horizontal_slider, "High Pass Freq", &g.hp_freq, 0.135f, 0.0f, 1.0f, 0.001f},
        {Call::horizontal_slider, "High Pass Keyboard Tracking", &g.hp_tracking, 0.09f, 0.0f, 1.0f, 0.001f},
        {Call::horizontal_slider, "High Pass Q", &g.hp_q, 4.88f, 0.5f, 10.0f, 0.01f},
        {Call::horizontal_slider, "Low Pass Freq", &g.lp_freq, 0.49f, 0.0f, 1.0f, 0.001f},
        {Call::horizontal_slider, "Low Pass Keyboard Tracking", &g.lp_tracking, 0.09f, 0.0f, 1.0f, 0.001f},
        {Call::horizontal_slider, "Low Pass Q", &g.lp_q, 5.61f, 0.5f, 7.9f, 0.01f},
        {Call::horizontal_slider, "Q", &g.notch_q, 2.0f, 0.1f, 100.0f, 0.01f},
        {Call::horizontal_slider, "Torque", &g.torque, 0.333f, 0.125f, 1.0f, 0.01f},
        {Call::num_entry, "freq", &g.freq, 200.0f, 40.0f, 2000.0f, 0.01f},
        {Call::button, "gate", &g.gate, 0, 0, 0, 0},
        {Call::horizontal_slider, "index", &g.index, 36.46f, 0.0f, 500.0f, 0.01f},
        {Call::horizontal_slider, "ratio", &g.ratio, 1.03f, 0.0f, 8.0f, 0.01f},
        {Call::close, "", nullptr, 0, 0, 0, 0},
    };
    EXPECT_THAT(ui.calls, testing::ElementsAreArray(expected));
}

// Ties the two places that state an initial value together: what the UI is told and what init
// writes.
TEST(GeneratorControls, DescribedInitialValuesAreTheResetValues)
{
    mydsp g{};
    g.init(44100);
    RecordingUI ui;
    g.buildUserInterface(&ui);
    for (const Recorded& r : ui.calls) {
        // Other records carry 0 in init merely as a filler. The declare for ctrl_value_in, for
        // example, has init 0 while its cell holds 60.
        if (r.call == Call::horizontal_slider || r.call == Call::num_entry) {
            EXPECT_EQ(*r.cell, r.init) << r.label;
        }
    }
}

// ---------------------------------------------------------------- metadata

TEST(GeneratorMetadata, DeclaresTheSixEntriesAndNoVoices)
{
    mydsp g{};
    Meta m;
    g.metadata(&m);
    // Copied into pairs of strings so that the matcher can check keys, values, order and number at
    // once.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : m) entries.emplace_back(key, value);
    EXPECT_THAT(entries, testing::ElementsAre(testing::Pair("author", "Morvandel_42qx developers"),
                                              testing::Pair("copyright", "(c) 2026 the Morvandel_42qx developers"),
                                              testing::Pair("filename", "Morvandel_42qx"),
                                              testing::Pair("license", "GPLv2.0"),
                                              testing::Pair("name", "Morvandel_42qx"),
                                              testing::Pair("version", "0.0.1")));
    EXPECT_EQ(m.count("nvoices"), 0u);
    EXPECT_EQ(m.count("description"), 0u);
}

}  // namespace

// The format-neutral instrument as a front end sees it: its parameter list,
// values set in the controls' own units, its lifecycle and its state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "instrument.h"
#include "mydsp.h"
#include "parameter_symbols.h"

namespace {

// Drives Instrument directly, with no plug-in interface in between: values go in by number, text,
// normalised position or saved state, and blocks of this many frames come out. Sound is judged by
// comparison, bit for bit, with a bare mydsp or a second Instrument given the same values. Each
// render moves its source on by one block, so the sources compared must be rendered equally often.
// Peak checks go with these comparisons, since two silent outputs would also be equal.
constexpr int block = 256;

// Returns the first parameter of that name. A missing name fails the test without stopping it, and
// the caller goes on with -1, which set_value refuses.
int index_of(const Instrument& instrument, const std::string& name)
{
    for (int i = 0; i < instrument.parameter_count(); ++i)
        if (instrument.parameter(i).name == name) return i;
    ADD_FAILURE() << "no parameter " << name;
    return -1;
}

struct Stereo {
    std::vector<float> left = std::vector<float>(block), right = std::vector<float>(block);
    // These point into the two vectors above, which must be declared first to exist by now. A
    // copy's pointers would still lead to the source's buffers, so render fills an object before
    // handing it on.
    float* outputs[2] = {left.data(), right.data()};
    bool operator==(const Stereo& other) const
    {
        // Compares bits, not numbers: 0.0 and -0.0 differ, while NaNs with the same bits are
        // equal. Both vectors must keep their length of block.
        return std::memcmp(left.data(), other.left.data(), sizeof(float) * block) == 0 &&
               std::memcmp(right.data(), other.right.data(), sizeof(float) * block) == 0;
    }
    float peak() const
    {
        // A NaN sample leaves p as it was, because std::max returns its first argument when the
        // comparison is false.
        float p = 0.0f;
        for (const auto* channel : {&left, &right})
            for (float x : *channel) p = std::max(p, std::fabs(x));
        return p;
    }
};

Stereo render(Instrument& instrument)
{
    Stereo out;
    // Null inputs are allowed because the instrument has none, as the parameter test confirms with
    // num_inputs().
    instrument.process(block, nullptr, out.outputs);
    return out;
}

Stereo render(mydsp& generator)
{
    Stereo out;
    generator.compute(block, nullptr, out.outputs);
    return out;
}

TEST(InstrumentParameters, ListTheControlsInPortOrderWithTheirDescription)
{
    const Instrument instrument(44100);
    ASSERT_EQ(instrument.parameter_count(), 16);
    EXPECT_EQ(Instrument::declared_parameter_count(), 16);
    EXPECT_FALSE(instrument.has_voices());
    EXPECT_EQ(instrument.num_inputs(), 0);
    EXPECT_EQ(instrument.num_outputs(), 2);
    EXPECT_STREQ(Instrument::name(), "Morvandel_42qx");

    // A sample of the sixteen, with both kinds of control and ranges that don't start at zero. The
    // loop over all parameters further down checks only their symbols.
    const struct {
        int index;
        const char* name;
        const char* unit;
        const char* symbol;
        float min, max, step, init;
        ParameterKind kind;
    } expected[] = {
        {0, "Ctrl Value IN (Ctrl 1)", "", "ctrl_value_in_ctrl_1", 0, 127, 1, 60, ParameterKind::slider},
        {2, "Gain", "lin", "gain", 0, 8, 0.01f, 0.17f, ParameterKind::slider},
        {7, "Low Pass Freq", "", "low_pass_freq", 0, 1, 0.001f, 0.49f, ParameterKind::slider},
        {12, "freq", "", "freq", 40, 2000, 0.01f, 200, ParameterKind::slider},
        {13, "gate", "", "gate", 0, 1, 1, 0, ParameterKind::button},
    };
    for (const auto& e : expected) {
        const ParameterInfo& p = instrument.parameter(e.index);
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.unit, e.unit) << e.name;
        EXPECT_EQ(p.symbol, e.symbol) << e.name;
        EXPECT_EQ(p.min, e.min) << e.name;
        EXPECT_EQ(p.max, e.max) << e.name;
        EXPECT_EQ(p.step, e.step) << e.name;
        EXPECT_EQ(p.kind, e.kind) << e.name;
        EXPECT_FALSE(p.output) << e.name;
        // No host has set anything yet, so each value must still be the parameter's own default.
        EXPECT_EQ(instrument.value(e.index), p.init) << e.name;
    }

    std::set<std::string> symbols;
    // regex_match has to match the whole symbol, so one bad character anywhere fails it.
    const std::regex c_identifier("[A-Za-z_][A-Za-z0-9_]*");
    for (int i = 0; i < instrument.parameter_count(); ++i) {
        const std::string& symbol = instrument.parameter(i).symbol;
        EXPECT_TRUE(std::regex_match(symbol, c_identifier)) << symbol;
        // insert answers false in second for a symbol already seen, which is how a duplicate
        // shows.
        EXPECT_TRUE(symbols.insert(symbol).second) << symbol;
    }
}

TEST(InstrumentParameters, SymbolsAreUniqueCIdentifiers)
{
    const std::vector<std::string> names = {"Low Pass Freq", "Q", "(Ctrl 1)", "1st", "", "!!", "Gain", "gain",
                                            "gain_2", "Ctrl  --  Value"};
    // Letters go to lower case, runs of other characters become one underscore, and none stays at
    // the ends: "(Ctrl 1)" gives ctrl_1. A leading digit gets p_ in front. Repeats are numbered in
    // list order: "Gain" takes gain, "gain" becomes gain_2, and the later "gain_2" finds its name
    // taken and becomes gain_2_2.
    const std::vector<std::string> expected = {"low_pass_freq", "q",     "ctrl_1",     "p_1st",   "parameter",
                                               "parameter_2",   "gain",  "gain_2",     "gain_2_2", "ctrl_value"};
    EXPECT_EQ(parameter_symbols(names), expected);
}

TEST(InstrumentParameters, SymbolsLeavePortsAloneAndDeclaredOnesComeFirst)
{
    const std::vector<std::string> names = {"Out Left", "in", "MIDI in", "out 3", "out 0", "Cutoff", "Brightness"};
    const std::vector<std::string> declared = {"", "", "", "", "", "", "cutoff"};
    // Names that would read as a port get _control added. "Brightness" declares cutoff and
    // receives it although "Cutoff" stands earlier in the list, which must then settle for
    // cutoff_2.
    const std::vector<std::string> expected = {"out_left_control", "in_control", "midi_in_control", "out_3_control",
                                               "out_0",            "cutoff_2",   "cutoff"};
    EXPECT_EQ(parameter_symbols(names, declared), expected);
}

TEST(InstrumentParameters, ValuesInControlUnitsFollowTheTypedTextRules)
{
    // Two instruments, so that a value stored by one way of setting can't hide a failure of the
    // other.
    Instrument by_value(44100), by_text(44100);
    const int gain = index_of(by_value, "Gain");
    const int notch = index_of(by_value, "FreqNotch");
    const struct {
        int index;
        double value;
        const char* text;
        float stored;
    } cases[] = {
        {gain, 4.004, "4.004", 4.0f},     // to the step
        {gain, 12.0, "12", 8.0f},         // limited to the range
        {notch, 2000.0, "2000", 1000.0f},
        {notch, -3.0, "-3", 100.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(by_value.set_value(c.index, c.value)) << c.text;
        EXPECT_TRUE(by_text.set_from_text(c.index, c.text)) << c.text;
        EXPECT_EQ(by_value.value(c.index), c.stored) << c.text;
        EXPECT_EQ(by_text.value(c.index), c.stored) << c.text;
    }
    // Not a number, or not a parameter: nothing changes.
    EXPECT_FALSE(by_value.set_value(gain, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(by_value.set_value(gain, std::numeric_limits<double>::infinity()));
    // 8.0 was left by the second case of the table, 12 limited to the range; the refused values
    // must not disturb it.
    EXPECT_EQ(by_value.value(gain), 8.0f);
    // The sixteen parameters have indices 0 to 15, so 16 is the first one past the end.
    EXPECT_FALSE(by_value.set_value(16, 1.0));
    EXPECT_FALSE(by_value.set_value(-1, 1.0));
}

// A host that changes the rate between two blocks without switching
// processing off (Audacity does after resume) keeps hearing its values.
TEST(InstrumentLifecycle, RateChangeWhileRunningKeepsTheHostValues)
{
    Instrument instrument(44100);
    instrument.activate(44100, block);
    ASSERT_TRUE(instrument.set_from_text(index_of(instrument, "freq"), "330"));
    ASSERT_TRUE(instrument.set_from_text(index_of(instrument, "gate"), "1"));
    // One block at the old rate makes sure the engine is already running, with the note held, when
    // the rate changes.
    render(instrument);

    instrument.set_rate(48000);
    // The reference never plays the block at 44100. Equality from the first block on therefore
    // means that the rate change restarts the sound and carries over only the control values.
    mydsp fresh{};
    fresh.init(48000);
    // Set after init, which puts the controls back to their defaults.
    fresh.freq = 330.0f;
    fresh.gate = 1.0f;
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b) {
        const Stereo heard = render(instrument);
        ASSERT_TRUE(heard == render(fresh)) << "block " << b;
        peak = std::max(peak, heard.peak());
    }
    EXPECT_GT(peak, 0.05f);  // the held note sounds
}

// A value beyond a control's range, stored in a preset or set from a host,
// comes back as it was stored but is heard as the range's end.
TEST(InstrumentState, ValuesBeyondTheRangeAreHeardAtItsEnd)
{
    Instrument stored(44100), at_end(44100);
    const int gain = index_of(stored, "Gain");
    const int gate = index_of(stored, "gate");
    // state_size() counts bytes; the state is one float per parameter, in parameter order.
    std::vector<float> state(stored.state_size() / sizeof(float));
    ASSERT_EQ(state.size(), 16u);
    // Saving first fills the other entries with defaults, so that only gain and gate differ after
    // the restore.
    stored.save_state(state.data());
    state[static_cast<size_t>(gain)] = 1e30f;
    state[static_cast<size_t>(gate)] = 1.0f;
    stored.restore_state(state.data());

    std::vector<float> saved(state.size());
    stored.save_state(saved.data());
    // The stored number must survive unchanged, while the normalised view below stops at 1.
    EXPECT_EQ(saved[static_cast<size_t>(gain)], 1e30f);
    EXPECT_EQ(stored.normalised(gain), 1.0f);

    // set_value limits what it is given, so this instrument holds the range's end itself and
    // serves as the reference.
    at_end.set_value(gain, 8.0);
    at_end.set_value(gate, 1.0);
    // From the host's normalised view: 5 stands for 40, beyond the range.
    Instrument normalised_beyond(44100);
    normalised_beyond.set_normalised(gain, 5.0f);
    normalised_beyond.set_value(gate, 1.0);
    // Gain runs from 0 to 8, so 5 maps to 0 + 5 * 8 = 40. Unlike set_value, set_normalised keeps
    // what lies beyond the range, and the limit applies only to what is heard.
    EXPECT_EQ(normalised_beyond.value(gain), 40.0f);

    for (Instrument* instrument : {&stored, &at_end, &normalised_beyond}) instrument->activate(44100, block);
    float peak = 0.0f;
    for (int b = 0; b < 100; ++b) {
        // Rendered once per round and kept, because a second call would already give the next
        // block.
        const Stereo expected = render(at_end);
        ASSERT_TRUE(render(stored) == expected) << "block " << b;
        ASSERT_TRUE(render(normalised_beyond) == expected) << "block " << b;
        peak = std::max(peak, expected.peak());
    }
    EXPECT_GT(peak, 0.05f);
    // The three could agree and still all be far too loud, so the level itself is bounded too.
    EXPECT_LT(peak, 8.0f);
}

}  // namespace

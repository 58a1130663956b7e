// The build-time check of a generator's description: each description the
// layer cannot carry is refused with one line naming the control and the
// problem; every description it carries passes.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "described_generator.h"
#include "description_check.h"
#include "mydsp.h"
#include "stereo_drive.h"

namespace {

// Feeds descriptions to description_problems() and compares the whole list of lines it returns.
// For refusals, a table row's GeneratorSpec is wrapped in a described_generator and must yield
// exactly the row's line; a further test puts several faults into one spec to pin down their
// order. The accepted side runs ready-made generator types and one spec set at the limits, and
// expects an empty list.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Problem lines open with the declared name, hence the "Bad: " in the expected texts; the row
// without a name opens with mydsp instead. This must stay above the table that uses it, since
// namespace-scope objects in one source file are initialised in order of definition.
const MetadataList bad_name = {{"name", "Bad"}};

// The initial value comes before the range: slider("Drive", 12, 0, 10) starts at 12 in 0 .. 10.
// The default step of 0.1 would be wider than a range such as 1.2e-38 .. 1.3e-38, so that row
// passes 0.
ControlSpec slider(const char* label, float init, float min, float max, float step = 0.1f, MetadataList meta = {})
{
    return {ControlKind::horizontal_slider, label, init, min, max, step, std::move(meta)};
}

// A description with a single fault. Whatever else the spec declares has to keep the rules: the
// rows about a mapping or symbol on a voice control still declare both freq and gate, because a
// missing one is a problem of its own.
struct Refusal {
    const char* what;
    GeneratorSpec spec;
    const char* line;  // the one problem reported
};

class RefusedDescription : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedDescription, IsNamedInOneLine)
{
    described_generator generator(GetParam().spec);
    // The expected side is a one-element vector, so an additional line fails the test just as a
    // missing one does. The text is compared exactly, number formatting included, such as -0.1 or
    // 3.4e+38.
    EXPECT_EQ(description_problems(generator), std::vector<std::string>{GetParam().line});
}

// ZeroOffTheGrid: from -1.5 in steps of 1 the grid runs -0.5, 0.5, so zero falls between two
// values. SpanOverflows: both ends are finite, but their distance, 6.8e38, exceeds the largest
// float, about 3.403e38. SpanBelowNormal: both ends are normal, but their distance, about 1e-39,
// is under the smallest normal float, about 1.175e-38. Controls are counted from 1, whatever their
// group, so with Tone in between the second Level is number 3. An unusable voice count is reported
// alone, without also asking for freq and gate.
const Refusal refusals[] = {
    {"InitialValueOutsideRange", {bad_name, 2, 2, {slider("Drive", 12, 0, 10)}},
     "Bad: control \"Drive\": initial value 12 is outside its range 0 .. 10"},
    {"ReversedRange", {bad_name, 2, 2, {slider("Drive", 5, 10, 0)}}, "Bad: control \"Drive\": range 10 .. 0 is reversed"},
    {"EmptyRange", {bad_name, 2, 2, {slider("Drive", 5, 5, 5)}}, "Bad: control \"Drive\": range 5 .. 5 is empty"},
    {"EmptyMeterRange", {bad_name, 2, 2, {{ControlKind::vertical_bargraph, "Meter", 0, 0, 0}}},
     "Bad: control \"Meter\": range 0 .. 0 is empty"},
    {"MinimumNotANumber", {bad_name, 2, 2, {slider("Drive", 0, nan, 10)}},
     "Bad: control \"Drive\": minimum nan is not a finite number"},
    {"InfiniteMaximum", {bad_name, 2, 2, {{ControlKind::horizontal_bargraph, "Meter", 0, 0, inf}}},
     "Bad: control \"Meter\": maximum inf is not a finite number"},
    {"InfiniteStep", {bad_name, 2, 2, {slider("Drive", 0, 0, 10, inf)}},
     "Bad: control \"Drive\": step inf is not a finite number"},
    {"InitialValueNotANumber", {bad_name, 2, 2, {slider("Drive", nan, 0, 10)}},
     "Bad: control \"Drive\": initial value nan is not a finite number"},
    {"NegativeStep", {bad_name, 2, 2, {slider("Drive", 0, 0, 10, -0.1f)}},
     "Bad: control \"Drive\": step -0.1 is negative"},
    {"NoLabel", {bad_name, 2, 2, {slider("", 0, 0, 10)}}, "Bad: control number 1: it has no label"},
    {"SoundFile", {bad_name, 2, 2, {{ControlKind::sound_file, "Sample"}}},
     "Bad: sound file \"Sample\": the layer loads no sound files"},
    {"MidiOtherThanController", {bad_name, 2, 2, {slider("Key", 0, 0, 10, 1, {{"midi", "keyon 60"}})}},
     "Bad: control \"Key\": \"midi\" mapping \"keyon 60\" is not one the layer carries (\"ctrl 0\" .. \"ctrl 127\")"},
    {"MidiControllerBeyond127", {bad_name, 2, 2, {slider("Key", 0, 0, 10, 1, {{"midi", "ctrl 257"}})}},
     "Bad: control \"Key\": \"midi\" mapping \"ctrl 257\" is not one the layer carries (\"ctrl 0\" .. \"ctrl 127\")"},
    {"MidiOnAnOutputControl",
     {bad_name, 2, 2, {{ControlKind::vertical_bargraph, "Meter", 0, 0, 1, 0, {{"midi", "ctrl 1"}}}}},
     "Bad: control \"Meter\": \"midi\" mapping \"ctrl 1\" on an output control, which no controller moves"},
    {"ControllerMappedTwice",
     {bad_name, 2, 2, {slider("A", 0, 0, 1, 0, {{"midi", "ctrl 7"}}), slider("B", 0, 0, 1, 0, {{"midi", "ctrl 7"}})}},
     "Bad: control \"B\": controller 7 is already mapped to control \"A\""},
    {"MidiOnAVoiceControl",
     {{{"name", "Bad"}, {"nvoices", "4"}},
      0,
      2,
      {slider("freq", 440, 20, 2000), {ControlKind::button, "gate", 0, 0, 1, 1, {{"midi", "ctrl 64"}}}}},
     "Bad: control \"gate\": \"midi\" mapping \"ctrl 64\" on a voice control, which notes drive"},
    {"VoicesNotANumber", {{{"name", "Bad"}, {"nvoices", "many"}}, 0, 2, {}},
     "Bad: \"nvoices\" \"many\" is not a whole number 0 .. 127"},
    {"TooManyVoices", {{{"name", "Bad"}, {"nvoices", "200"}}, 0, 2, {}},
     "Bad: \"nvoices\" \"200\" is not a whole number 0 .. 127"},
    {"NegativeInputCount", {bad_name, -1, 2, {}}, "Bad: -1 audio inputs: a plug-in carries 0 .. 128"},
    {"TooManyOutputs", {bad_name, 0, 129, {}}, "Bad: 129 audio outputs: a plug-in carries 0 .. 128"},
    {"ChannelsAtAnotherRate", {bad_name, 0, 1, {}, 0},
     "Bad: audio output 0 runs at rate 0, not at the host's sample rate (rate 1)"},
    {"LabelRepeatedInOneGroup",
     {bad_name, 2, 2,
      {{ControlKind::horizontal_slider, "Level", 0, 0, 1, 0, {}, {"Osc"}}, slider("Tone", 0, 0, 1),
       {ControlKind::horizontal_slider, "Level", 0, 0, 1, 0, {}, {"Osc"}}}},
     "Bad: control \"Level\": control number 3 has the same label in the same group, so that no host could tell them "
     "apart"},
    {"SymbolNotAnIdentifier", {bad_name, 2, 2, {slider("Drive", 0, 0, 1, 0, {{"symbol", "2 drive"}})}},
     "Bad: control \"Drive\": \"symbol\" \"2 drive\" is not a C identifier (letters, digits and _, not first a "
     "digit)"},
    {"SymbolOfAPort", {bad_name, 2, 2, {slider("Drive", 0, 0, 1, 0, {{"symbol", "out_left"}})}},
     "Bad: control \"Drive\": \"symbol\" \"out_left\" is the symbol of an audio or MIDI port"},
    {"SymbolOfTheTuning",
     {{{"name", "Bad"}, {"nvoices", "4"}},
      0,
      2,
      {slider("freq", 440, 20, 2000), {ControlKind::button, "gate"}, slider("Scale", 0, 0, 1, 0, {{"symbol", "tuning"}})}},
     "Bad: control \"Scale\": \"symbol\" \"tuning\" is the symbol of the plug-in's own \"tuning\""},
    {"SymbolTwice",
     {bad_name, 2, 2,
      {slider("Drive", 0, 0, 1, 0, {{"symbol", "drive"}}), slider("Gain", 0, 0, 1, 0, {{"symbol", "drive"}})}},
     "Bad: control \"Gain\": \"symbol\" \"drive\" is already control \"Drive\"'s"},
    {"SymbolOnAVoiceControl",
     {{{"name", "Bad"}, {"nvoices", "4"}},
      0,
      2,
      {slider("freq", 440, 20, 2000), {ControlKind::button, "gate", 0, 0, 1, 1, {{"symbol", "key"}}}}},
     "Bad: control \"gate\": \"symbol\" \"key\" on a voice control, which is no parameter"},
    {"NoChannels", {bad_name, 0, 0, {}}, "Bad: no audio inputs and no audio outputs: a plug-in needs at least one"},
    {"VoicesWithoutFreq",
     {{{"name", "Bad"}, {"nvoices", "4"}}, 0, 2, {slider("Freq", 440, 20, 2000), {ControlKind::button, "gate"}}},
     "Bad: with voices, it needs a control labelled \"freq\", which notes drive (is \"Freq\" meant to be \"freq\"?)"},
    {"VoicesWithoutGate", {{{"name", "Bad"}, {"nvoices", "4"}}, 0, 2, {slider("freq", 440, 20, 2000)}},
     "Bad: with voices, it needs a control labelled \"gate\", which notes drive"},
    {"LabelNotUtf8", {bad_name, 2, 2, {slider("Dr\xC3ve", 0, 0, 1)}}, "Bad: control number 1: its label is not UTF-8"},
    {"UnitNotUtf8", {bad_name, 2, 2, {slider("Drive", 0, 0, 1, 0, {{"unit", "\xFF"}})}},
     "Bad: control number 1: a metadata text is not UTF-8"},
    {"AuthorNotUtf8", {{{"name", "Bad"}, {"author", "\xE2\x82"}}, 2, 2, {}},
     "Bad: metadata \"author\": its text is not UTF-8"},
    {"SpanOverflows", {bad_name, 2, 2, {slider("Drive", 0, -3.4e38f, 3.4e38f, 0)}},
     "Bad: control \"Drive\": its span -3.4e+38 .. 3.4e+38 overflows single precision"},
    {"SpanBelowNormal", {bad_name, 2, 2, {slider("Drive", 1.2e-38f, 1.2e-38f, 1.3e-38f, 0)}},
     "Bad: control \"Drive\": its span 1.2e-38 .. 1.3e-38 is below the smallest normal number"},
    {"StepWiderThanRange", {bad_name, 2, 2, {slider("Drive", 0, 0, 1, 5)}},
     "Bad: control \"Drive\": its step 5 is wider than its range 0 .. 1"},
    {"ZeroOffTheGrid", {bad_name, 2, 2, {slider("Drive", 0.5f, -1.5f, 1.5f, 1)}},
     "Bad: control \"Drive\": its grid value -0.5 lies within one step of zero, where the mapping gives 0, which is "
     "not on its grid"},
    {"WithoutAName", {{}, 2, 2, {slider("Drive", 0, 0, 10)}},
     "mydsp: the plug-in has no name: declare one in metadata() (m->declare(\"name\", \"My Plug-in\")) or give one "
     "to orvek_add_plugin (PLUGIN_NAME \"My Plug-in\")"},
};

// The row's what becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so a new row must follow suit.
INSTANTIATE_TEST_SUITE_P(Table, RefusedDescription, ::testing::ValuesIn(refusals),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(RefusedDescription, ListsEveryProblemInDeclarationOrder)
{
    // Drive has one fault, Tone two: a step of -1 and a minimum of 1 above its maximum of 0.
    // Tone's initial value is not reported against the reversed range, and its step comes before
    // its range, so the order within a control is fixed too.
    const GeneratorSpec spec{bad_name, 2, 2, {slider("Drive", 12, 0, 10), slider("Tone", 0, 1, 0, -1)}};
    described_generator generator(spec);
    // The expected list stands in parentheses because the preprocessor would otherwise split it at
    // the commas inside its braces.
    EXPECT_EQ(description_problems(generator),
              (std::vector<std::string>{"Bad: control \"Drive\": initial value 12 is outside its range 0 .. 10",
                                        "Bad: control \"Tone\": step -1 is negative",
                                        "Bad: control \"Tone\": range 1 .. 0 is reversed"}));
}

// Every description the layer is built from, the edges of the rules
// included: no problem.
template <typename Generator>
std::vector<std::string> problems_of()
{
    // Default-constructed and checked as it is: no init() call, and so no sample rate, comes
    // first.
    Generator generator;
    return description_problems(generator);
}

TEST(CarriedDescription, PassesTheCheck)
{
    // Comparing with an empty vector, rather than asking empty(), makes a failure print the lines
    // that were returned.
    EXPECT_EQ(problems_of<mydsp>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<stereo_drive>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<mono_instrument>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<quad_instrument>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<bare_effect>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<wide_instrument>(), std::vector<std::string>{});
    EXPECT_EQ(problems_of<meter_effect>(), std::vector<std::string>{});

    // Sits on limits the table oversteps: 127 voices, controllers 0 and 127, initial values equal
    // to the minimum and the maximum, and a step of 1 in a range just 1 wide. From -24, 240 steps
    // of 0.1 reach 0, so zero counts as on the grid even though 0.1 has no exact float value. freq
    // and gate are declared because nvoices asks for voices.
    const GeneratorSpec edges{{{"name", "Edges"}, {"nvoices", "127"}},
                              0,
                              max_audio_channels,
                              {slider("at minimum", 0, 0, 10, 0, {{"midi", "ctrl 0"}}),
                               slider("at maximum", 10, 0, 10, 0, {{"midi", "ctrl 127"}}),
                               {ControlKind::button, "gate", 0, 0, 1, 1},
                               slider("freq", 440, 20, 2000),
                               {ControlKind::horizontal_bargraph, "negative meter", 0, -60, 6},
                               slider("zero on the grid", 0, -24, 12, 0.1f),
                               slider("one step wide", 0, 0, 1, 1)}};
    described_generator generator(edges);
    EXPECT_EQ(description_problems(generator), std::vector<std::string>{});
}

}  // namespace

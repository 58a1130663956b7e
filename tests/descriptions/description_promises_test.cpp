// Hand-made descriptions of the shapes the description fuzzer explores, each
// built in turn as the kit's describer builds it: the check refuses it with
// lines of text, or the plug-in built from it keeps what the check promises
// (unique symbols and names, defaults in range, Turtle that serd reads back
// as written, every grid value reached through the VST mapping).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "description_promises.h"
#include "instrument.h"
#include "replayed_generator.h"

namespace {

using Kind = RecordedCall::Kind;
using Metadata = std::vector<std::pair<std::string, std::string>>;

// Takes its numbers in the order of RecordedCall: initial value, minimum, maximum, step. A step
// left out is 0, which stands for a continuous control; 0 .. 1 with a step of 0.01 is instead a
// grid of 101 values.
RecordedCall slider(const char* label, float init, float min, float max, float step = 0.0f)
{
    return {Kind::horizontal_slider, label, init, min, max, step};
}
// A continuous slider 0 .. 1 from 0.
RecordedCall fader(const char* label) { return slider(label, 0, 0, 1); }
// Unlike slider(), this has no default step, so each number entry in the tables states its grid.
RecordedCall entry(const char* label, float init, float min, float max, float step)
{
    return {Kind::num_entry, label, init, min, max, step};
}
// A meter has a range only: its initial value is a plain 0 and its step is left to RecordedCall's
// default.
RecordedCall meter(const char* label, float min, float max) { return {Kind::vertical_bargraph, label, 0, min, max}; }
RecordedCall button(const char* label) { return {Kind::button, label}; }
RecordedCall check_button(const char* label) { return {Kind::check_button, label}; }
// Opens a group that lasts until the matching close_box(). The calls form a flat list, so nesting
// is just their order, and a case must write one close for each box it opens.
RecordedCall box(const char* label, Kind kind = Kind::open_vertical_box) { return {kind, label}; }
RecordedCall close_box() { return {Kind::close_box, ""}; }
// The key travels in the label's place and the value comes last, behind four unused numbers. A
// declaration is written before the control or box it belongs to; with nothing after it, as in
// DeclarationAtTheEnd, it belongs to nothing.
RecordedCall declare(const char* key, const char* value) { return {Kind::declare, key, 0, 0, 0, 0, value}; }

// The name and version that most cases share. It must stay above the tables: they copy it while
// static objects are initialised, which happens in order of definition within one source file.
const Metadata named = {{"name", "Case"}, {"version", "1.0.0"}};

// Appends and does not replace: the name and version stay in front. A case that needs another name
// or version therefore passes effect() a whole list of its own, as QuotesAndBackslashes does.
Metadata with(Metadata extra)
{
    Metadata all = named;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

// A stereo effect of these calls.
RecordedDescription effect(std::vector<RecordedCall> calls, Metadata metadata = named)
{
    // The two counts are audio inputs, then audio outputs. Cases with other counts write the whole
    // RecordedDescription out.
    return {std::move(metadata), 2, 2, std::move(calls)};
}

// An instrument of `voices` voices, its voice controls first.
RecordedDescription voiced(const char* voices, std::vector<RecordedCall> calls)
{
    // These come before the case's own calls, so that a "freq" or "gate" among the latter is the
    // second of its name, which SecondFreqAndGateArePlainControls relies on.
    std::vector<RecordedCall> all = {slider("freq", 440, 20, 2000), slider("gain", 0.5f, 0, 1), button("gate")};
    all.insert(all.end(), calls.begin(), calls.end());
    // The voice count is metadata and so a text, which lets a case give one out of range, such as
    // "200". An instrument has no audio inputs and two outputs.
    return {with({{"nvoices", voices}}), 0, 2, std::move(all)};
}

// One slider as the whole description, for the cases where only the numbers matter. stepped(0, -2,
// 2, 0.5f) gives the nine values -2, -1.5 .. 2, with zero as the fifth.
RecordedDescription stepped(float init, float min, float max, float step)
{
    return effect({slider("Stepped", init, min, max, step)});
}

// The text in `what` becomes part of a GoogleTest name, so it may hold only letters, digits and
// underscores and must be unique within its table.
struct DescriptionCase {
    const char* what;
    RecordedDescription description;
};

std::string case_name(const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.what; }
// GoogleTest finds this through the argument's namespace, so it has to stay beside
// DescriptionCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.what; }

// Holds no state. It is instantiated twice, from `accepted` and from `found`, so both tables go
// through the same test body.
class AcceptedDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(AcceptedDescription, KeepsWhatTheCheckPromises)
{
    // This has to come first: build_refusals() takes no argument, so the description it judges is
    // the one replayed last.
    replay(GetParam().description);
    const std::string described = listing(replayed_description());
    // An assertion and not an expectation, so that no Instrument is built from a description the
    // check has turned down. The listing of the calls goes with the failure to show what was
    // described.
    ASSERT_THAT(build_refusals(), ::testing::IsEmpty()) << described;
    Instrument instrument(48000);
    // The promises are checked on the finished plug-in, and each broken one is a line of its own,
    // so one run shows them all.
    EXPECT_THAT(broken_promises(instrument), ::testing::IsEmpty()) << described;
}

// Each row must pass the check without a refusal and then keep every promise. The grids go to the
// edges of what is allowed: OneStepIsTheRange has just the values 0 and 1, SmallestNormalSpan has
// 0, FLT_MIN and twice FLT_MIN, and WideRangeWideSteps divides a span of 2e30 by 1e29 into 20
// steps. An initial value need not lie on its grid, as 0.333 with steps of 0.1 shows. Rows that
// begin with `named` or with() give their own channel counts.
const DescriptionCase accepted[] = {
    // Grids the mapping reaches.
    {"UnitRangeInHundredths", stepped(0.5f, 0, 1, 0.01f)},
    {"UnitRangeContinuous", stepped(0.5f, 0, 1, 0)},
    {"HalvesAcrossZero", stepped(0, -2, 2, 0.5f)},
    {"WholeNumbersAcrossZero", stepped(0, -64, 64, 1)},
    {"MidiValues", stepped(64, 0, 127, 1)},
    {"FrequenciesInHertz", stepped(440, 20, 20000, 1)},
    {"AllNegative", stepped(-5, -10, -1, 0.5f)},
    {"AllPositiveOffZero", stepped(3, 1.5f, 9.5f, 1)},
    {"FiftyThousandSteps", stepped(0, 0, 50000, 1)},
    {"OneStepIsTheRange", stepped(0, 0, 1, 1)},
    {"StepsOfAQuarter", stepped(0, -1, 1, 0.25f)},
    {"WideRangeWideSteps", stepped(0, -1e30f, 1e30f, 1e29f)},
    {"TinyRangeTinySteps", stepped(1e-3f, 0, 1e-2f, 1e-5f)},
    {"SmallestNormalSpan", stepped(0, 0, 2 * FLT_MIN, FLT_MIN)},
    {"InitialValueOffTheGrid", stepped(0.333f, 0, 1, 0.1f)},
    {"InitialValueAtTheTop", stepped(10, 0, 10, 1)},
    {"NumberEntry", effect({entry("Mode", 1, 0, 3, 1)})},
    {"ButtonsAndCheckButtons", effect({button("Trigger"), check_button("Bypass")})},
    {"MetersOfAnyRange",
     effect({meter("Level", -70, 6), meter("Peak", 0, 4), meter("Huge", -FLT_MAX / 2, FLT_MAX / 2)})},
    // Texts of any characters, escaped for Turtle and read back as written.
    {"QuotesAndBackslashes", effect({fader("Say \"hi\" \\ bye")}, {{"name", "Q \" \\"}, {"version", "1.0.0"}})},
    {"LineEndsAndTabs", effect({fader("one\ntwo\rthree\tfour")},
                               with({{"description", "A line\r\nand another.\n"}, {"author", "Tab\tbed"}}))},
    {"ControlCharacters", effect({fader("bell\x07 escape\x1B del\x7F")}, with({{"author", "\x01\x02\x1F"}}))},
    {"TwoThreeAndFourByteCharacters",
     effect({fader("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9")}, with({{"author", "Ren\xC3\xA9"}}))},
    {"UnitsOfAnyText", effect({declare("unit", "%\"\\"), slider("Mix", 50, 0, 100, 1), declare("unit", "Hz"),
                               slider("Cutoff", 1000, 20, 20000), declare("unit", "lin"), meter("Gain", 0, 4)})},
    {"LicencesAndDescriptions",
     effect({fader("Drive")}, with({{"license", "GPLv3"}, {"description", "Drives \"hard\"."}}))},
    {"NameOfPunctuationOnly", effect({fader("Drive")}, {{"name", "!!! ???"}, {"version", "0.1.0"}})},
    {"EmptyAuthor", effect({fader("Drive")}, with({{"author", ""}}))},
    // Labels that read as the ports' symbols.
    {"LabelledAsAudioPorts", effect({fader("out left"), fader("Out_Right"), fader("in left"), fader("in right")})},
    {"LabelledAsPlainPorts", {named, 1, 1, {fader("in"), fader("out")}}},
    {"LabelledAsNumberedPorts", {named, 3, 3, {fader("out 2"), fader("in_3"), fader("out_0")}}},
    {"LabelledAsTheMidiInput", effect({declare("midi", "ctrl 1"), fader("MIDI in"), fader("midi_in")})},
    {"LabelledAsTheGroups", effect({fader("main in"), fader("main_out")})},
    // Symbols derived and declared.
    {"DeclaredSymbol", effect({declare("symbol", "cutoff"), fader("Brightness")})},
    {"DeclaredSymbolADerivedOneWouldTake", effect({fader("Level"), declare("symbol", "level"), fader("Volume")})},
    {"LabelsOfOneSymbol", effect({fader("Level!"), fader("Level?"), fader("level")})},
    {"LabelStartingWithADigit", effect({fader("2nd"), fader("p_2nd")})},
    {"LabelWithoutLettersOrDigits", effect({fader("%%"), fader("parameter")})},
    // Groups.
    {"RepeatedLabelsInNestedGroups",
     effect({box("Osc 1"), fader("Level"), close_box(), box("Osc 2"), fader("Level"), close_box(), box("Fx"),
             box("Delay"), fader("Level"), close_box(), box("Reverb"), fader("Level"), close_box(), close_box()})},
    {"GroupsOfEveryKind",
     effect({box("Tabs", Kind::open_tab_box), box("Row", Kind::open_horizontal_box), fader("Rate"), close_box(),
             box("Column"), fader("Rate"), close_box(), close_box()})},
    {"UnlabelledGroups",
     effect({box(""), fader("Depth"), close_box(), box(""), box(""), fader("Speed"), close_box(), close_box()})},
    {"OuterBoxNamedAfterThePlugin",
     effect({box("Case"), box("A"), fader("Level"), close_box(), box("B"), fader("Level"), close_box(), close_box()})},
    {"GroupMetadata",
     effect({declare("tooltip", "the group"), box("Osc"), declare("style", "knob"), fader("Level"), close_box()})},
    {"GroupLabelsWithSlashesAndQuotes",
     effect({box("A / B"), fader("Level"), close_box(), box("\"A\""), fader("Level"), close_box()})},
    {"DeclarationAtTheEnd", effect({fader("Level"), declare("tooltip", "of nothing")})},
    // Voices and channels.
    {"OneVoice", voiced("1", {})},
    {"FourVoices", voiced("4", {slider("Tone", 0.5f, 0, 1, 0.1f)})},
    {"MostVoices", voiced("127", {})},
    {"VoicesWithAMappedControl", voiced("8", {declare("midi", "ctrl 74"), slider("Cutoff", 0.5f, 0, 1)})},
    {"SecondFreqAndGateArePlainControls", voiced("2", {slider("freq", 1, 0, 2), button("gate")})},
    {"NoVoices", {with({{"nvoices", "0"}}), 0, 1, {slider("freq", 440, 20, 2000), button("gate")}}},
    {"OnlyAnOutput", {named, 0, 1, {}}},
    {"OnlyAnInput", {named, 1, 0, {fader("Level")}}},
    {"MostChannels", {named, 128, 128, {fader("Level")}}},
    {"OddChannels", {named, 3, 5, {}}},
    {"EffectMappedByController",
     effect({declare("midi", "ctrl 0"), fader("A"), declare("midi", "ctrl 127"), fader("B")})},
};

// The prefix Table keeps these tests apart from the Found ones, so a case name has to be unique
// only within its own array.
INSTANTIATE_TEST_SUITE_P(Table, AcceptedDescription, ::testing::ValuesIn(accepted), case_name);

// The text beside each case is a piece of the refusal it must bring about, so a description
// refused for some other reason fails the test.
class RefusedDescription : public ::testing::TestWithParam<std::pair<DescriptionCase, const char*>> {};

TEST_P(RefusedDescription, IsRefusedWithLinesOfText)
{
    // Only the check runs here; no Instrument is built from a description that is expected to be
    // refused.
    replay(GetParam().first.description);
    const std::vector<std::string> lines = build_refusals();
    // One matching line is enough, since a description may be refused on several counts at once.
    // An empty list, meaning the description was accepted, fails here.
    EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr(GetParam().second)))
        << listing(replayed_description());
    // No refusal may be a blank line. This would hold for an empty list too, so it adds to the
    // expectation above and cannot replace it.
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::IsEmpty())));
}

// Each row breaks one rule and names words of the message for it. From -1.5 in steps of 1 the grid
// runs -1.5, -0.5, 0.5, 1.5 and passes over zero, hence ZeroOffTheGrid. The span from -FLT_MAX to
// FLT_MAX is twice the largest float, hence OverflowingSpan. 1e-40 is less than FLT_MIN, about
// 1.18e-38, hence DenormalRange.
const std::pair<DescriptionCase, const char*> refused[] = {
    {{"StepOfAnyBits", stepped(0, 0, 1, FLT_MAX)}, "is wider than its range"},
    {{"RangeOfNotANumber", stepped(0, 0, NAN, 0)}, "is not a finite number"},
    {{"DenormalRange", stepped(0, 0, 1e-40f, 0)}, "below the smallest normal number"},
    {{"OverflowingSpan", stepped(0, -FLT_MAX, FLT_MAX, 0)}, "overflows single precision"},
    {{"ZeroOffTheGrid", stepped(0.5f, -1.5f, 1.5f, 1)}, "lies within one step of zero"},
    {{"VersionNotOfNumbers", effect({}, {{"name", "Case"}, {"version", "x.y"}})}, "version \"x.y\""},
    {{"LabelNotUtf8", effect({fader("\xED\xA0\x80")})}, "its label is not UTF-8"},
    {{"GroupLabelNotUtf8", effect({box("\xC3"), fader("Level"), close_box()})}, "a group's label is not UTF-8"},
    {{"TooManyVoices", voiced("200", {})}, "\"nvoices\" \"200\""},
    {{"CapitalisedVoiceControls", {with({{"nvoices", "4"}}), 0, 2, {slider("Freq", 440, 20, 2000), button("Gate")}}},
     "is \"Freq\" meant to be \"freq\"?"},
    {{"TooManyInputs", {named, 129, 2, {}}}, "129 audio inputs"},
};

// The parameter here is a pair, so case_name() does not fit and a lambda takes the name from the
// pair's first half.
INSTANTIATE_TEST_SUITE_P(Table, RefusedDescription, ::testing::ValuesIn(refused),
                         [](const auto& test) { return std::string(test.param.first.what); });

// Found by the description fuzzer: grids the mapping's arithmetic treats
// as it is given (its snap to zero, a maximum off the grid, more steps than
// a normalised float holds), which the check accepts, and a range whose
// steps a double cannot count one by one.
const DescriptionCase found[] = {
    {"GridValueOneStepBelowZero", stepped(0, -1, 1, 0.1f)},
    {"GridValueOneStepBelowZeroInDecibels", stepped(0, -70, 6, 0.1f)},
    {"GridValueTinyAgainstTheSpan", stepped(0, 0, 1000000, 1)},
    {"FineStepsOverAWideRange", stepped(0, 0, 12, 1e-5f)},
    {"ContinuousRangeFarFromZero", stepped(38, 38, 53555800, 0)},
    {"StepsAsManyAsTheNormalisedValueHolds", stepped(38, 38, 53555800, 3.19217229f)},
    {"MaximumOffTheGrid", stepped(0, -64, 61.5f, 1)},
    {"MaximumOffTheGridByTwoThirdsOfAStep", stepped(0, 0, 11, 3)},
    {"StepsBeyondTwoToTheFiftyThird", stepped(7, 7, 7.01f, 8.67361719e-21f)},
};

// These rows go through the same body as the Table ones and must be accepted. From 0 in steps of 3
// the grid is 0, 3, 6, 9, and the maximum 11 lies two thirds of a step beyond it. The range 38 ..
// 53555800 in steps of 3.19217229 has about 2^24 steps, and 0.01 in steps of 8.67e-21 has about
// 1.15e18, far more than 2^53, or about 9.0e15.
INSTANTIATE_TEST_SUITE_P(Found, AcceptedDescription, ::testing::ValuesIn(found), case_name);

// Found by the fuzzer too: names a host could not tell apart, refused.
const std::pair<DescriptionCase, const char*> found_refused[] = {
    {{"VoicedControlLabelledTuning", voiced("4", {fader("tuning")})}, "is the name of the plug-in's own parameter"},
    {{"VoicedControlLabelledPolyphony", voiced("4", {fader("polyphony")})},
     "is the name of the plug-in's own parameter"},
    {{"LabelThatReadsAsAGroupedName",
      effect({box("Osc 1"), fader("Level"), close_box(), box("Osc 2"), fader("Level"), close_box(),
              fader("Osc 1 / Level")})},
     "is control number 1's too"},
};

// Two controls labelled "Level" are told apart by their groups, so a third whose own label is "Osc
// 1 / Level" would bear the name of the first. A control labelled "tuning" or "polyphony" is
// refused here in descriptions with voices, where the plug-in has parameters of those names
// itself.
INSTANTIATE_TEST_SUITE_P(Found, RefusedDescription, ::testing::ValuesIn(found_refused),
                         [](const auto& test) { return std::string(test.param.first.what); });

}  // namespace

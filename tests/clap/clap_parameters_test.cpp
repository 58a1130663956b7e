// The parameters as a CLAP host sees them: one per VST parameter of the
// same plug-in, with its name, range, initial value and text; stable ids;
// values moved by events in flush whether active or not; meters read-only
// and told to the host as they change.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "clap_plugins.h"
#include "clap_test_host.h"
#include "test_host.h"

namespace {

// Gives each test a host of its own, so values set in one test are not carried over by the
// fixture. Tests that compare with the defaults rely on that.
class ClapParameters : public testing::TestWithParam<ClapPluginCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.loaded()) << GetParam().clap_file; }

    // Takes a snapshot in index order, so element i describes parameter i. The comparison with the
    // VST parameters needs that order.
    std::vector<clap_param_info_t> parameters() const
    {
        std::vector<clap_param_info_t> all;
        for (uint32_t i = 0; i < host.parameter_count(); ++i) all.push_back(host.parameter(i));
        return all;
    }

    // Sets a parameter through flush, as a host does outside processing.
    void flush_value(clap_id id, double value)
    {
        // The null output list means that nothing the plug-in would report is collected here.
        ClapEventList events;
        events.parameter(0, id, value);
        host.params()->flush(host.plugin, events.events(), nullptr);
    }

    ClapTestHost host{GetParam().clap_file};
};

// Hosts store automation by id, so an id must not depend on the instance. Two instances are
// compared index by index, while the set catches repeats within one.
TEST_P(ClapParameters, IdsAreValidUniqueAndTheSameInEveryInstance)
{
    const ClapTestHost other(GetParam().clap_file);
    ASSERT_TRUE(other.loaded());
    std::set<clap_id> ids;
    ASSERT_EQ(other.parameter_count(), host.parameter_count());
    for (uint32_t i = 0; i < host.parameter_count(); ++i) {
        const clap_id id = host.parameter(i).id;
        EXPECT_NE(id, CLAP_INVALID_ID);
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(id).second) << "parameter " << i << " repeats id " << id;
        EXPECT_EQ(other.parameter(i).id, id);
    }
}

// Loads the VST build next to the CLAP one and takes it as the reference. Parameters are matched
// by index, so the count is asserted first; with a mismatch the loop could ask for an index that
// one side lacks.
TEST_P(ClapParameters, EachIsTheVstParameterWithItsNameRangeInitialValueAndText)
{
    TestHost vst(GetParam().vst_module.c_str());
    ASSERT_NE(vst.effect, nullptr);
    ASSERT_EQ(host.parameter_count(), static_cast<uint32_t>(vst.effect->numParams));
    const std::vector<clap_param_info_t> all = parameters();
    for (size_t i = 0; i < all.size(); ++i) {
        const clap_param_info_t& info = all[i];
        const auto index = static_cast<VstInt32>(i);
        SCOPED_TRACE(info.name);
        // A longer CLAP name is compared by its first 32 characters only.
        EXPECT_EQ(std::string(info.name).substr(0, 32), vst.name(index));
        EXPECT_LE(info.min_value, info.default_value);
        EXPECT_LE(info.default_value, info.max_value);
        // Nothing has been set yet, so the current value must equal the declared default exactly.
        // The VST display is likewise that of the initial value, which is why the next check can
        // compare the texts.
        EXPECT_EQ(host.value(info.id), info.default_value);
        EXPECT_EQ(host.text(info.id, info.default_value), vst.display(index));
        // A parameter that the VST build says cannot be automated is taken as a meter. In CLAP it
        // must then be read-only and not automatable, and for a control both flags are the other
        // way round.
        const bool meter = !vst.dispatch(effCanBeAutomated, index);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_READONLY) != 0, meter);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, !meter);
        EXPECT_EQ(info.cookie, nullptr);
    }
}

// The text may round the wanted value, so the first reading is not compared with it, only checked
// against the range. From there on the round trip must be exact: value to text, back to value, and
// to text again.
TEST_P(ClapParameters, TextOfAValueReadsBackAsTheSameValue)
{
    for (const clap_param_info_t& info : parameters()) {
        if (info.flags & CLAP_PARAM_IS_READONLY) continue;
        for (const double fraction : {0.0, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.9, 1.0}) {
            // A range of -60 to 0 at fraction 0.25 gives -45. Fractions 0 and 1 test the two ends,
            // and 1/3 has no exact decimal form.
            const double wanted = info.min_value + fraction * (info.max_value - info.min_value);
            SCOPED_TRACE(std::string(info.name) + " at " + std::to_string(wanted));
            // Starts as NaN so that a call which returns true without writing a value fails the
            // range checks, as a NaN compares false with everything.
            double value = NAN;
            ASSERT_TRUE(host.params()->text_to_value(host.plugin, info.id, host.text(info.id, wanted).c_str(), &value));
            EXPECT_GE(value, info.min_value);
            EXPECT_LE(value, info.max_value);
            // The value the text stands for shows as that text, and reads as itself.
            const std::string shown = host.text(info.id, value);
            double again = NAN;
            ASSERT_TRUE(host.params()->text_to_value(host.plugin, info.id, shown.c_str(), &again));
            EXPECT_EQ(again, value);
            EXPECT_EQ(host.text(info.id, again), shown);
            // As an event, it becomes the parameter's value.
            flush_value(info.id, value);
            EXPECT_EQ(host.value(info.id), value);
        }
    }
}

// Hosts truncate a stepped parameter's values to whole numbers: only one
// whose every value is whole may say it is stepped.
TEST_P(ClapParameters, ASteppedParameterTakesWholeNumbersOnly)
{
    for (const clap_param_info_t& info : parameters()) {
        if (info.flags & CLAP_PARAM_IS_READONLY) continue;
        SCOPED_TRACE(info.name);
        // These fractions mostly fall between whole numbers: in a range of 0 to 3, 0.29 asks for
        // 0.87, and a stepped parameter must answer with a whole number. Parameters that are not
        // stepped only have to accept the text.
        for (const double fraction : {0.013, 0.29, 0.5, 0.77, 0.999}) {
            const double typed = info.min_value + fraction * (info.max_value - info.min_value);
            double value = NAN;
            ASSERT_TRUE(host.params()->text_to_value(host.plugin, info.id, std::to_string(typed).c_str(), &value));
            if (info.flags & CLAP_PARAM_IS_STEPPED) {
                EXPECT_EQ(value, std::floor(value)) << "stepped, but takes " << value;
            }
        }
        if (info.flags & CLAP_PARAM_IS_STEPPED) {
            // A number equal to its own floor is whole. The minimum and default are checked too,
            // as a host would truncate them as well.
            EXPECT_EQ(info.min_value, std::floor(info.min_value));
            EXPECT_EQ(info.default_value, std::floor(info.default_value));
        }
    }
}

TEST_P(ClapParameters, UnknownIdsAndIndicesOutOfRangeAreRefused)
{
    const clap_plugin_params_t* params = host.params();
    ASSERT_NE(params, nullptr);
    clap_param_info_t info{};
    // The count itself is the first index out of range.
    EXPECT_FALSE(params->get_info(host.plugin, params->count(host.plugin), &info));
    EXPECT_FALSE(params->get_info(host.plugin, UINT32_MAX, &info));
    std::set<clap_id> ids;
    for (const clap_param_info_t& p : parameters()) ids.insert(p.id);
    // An id from this list that a plug-in really uses is skipped, so the refusals are expected of
    // unknown ones only.
    for (const clap_id unknown : {CLAP_INVALID_ID, clap_id{0}, clap_id{1}, clap_id{12345}}) {
        if (ids.count(unknown)) continue;
        double value = 0.0;
        char text[64];
        EXPECT_FALSE(params->get_value(host.plugin, unknown, &value));
        EXPECT_FALSE(params->value_to_text(host.plugin, unknown, 0.5, text, sizeof text));
        EXPECT_FALSE(params->text_to_value(host.plugin, unknown, "0.5", &value));
    }
    // An event for an unknown id changes nothing.
    ClapEventList events;
    events.parameter(0, 12345, 1.0);
    const std::vector<clap_param_info_t> all = parameters();
    params->flush(host.plugin, events.events(), nullptr);
    // No known parameter was set in this test, so each must still hold its default after the
    // flush.
    for (const clap_param_info_t& p : all) EXPECT_EQ(host.value(p.id), p.default_value);
}

// Moves the controls to their maximum while inactive and to their minimum while active. Going to
// opposite ends makes the second flush prove itself, as values left over from the first would
// fail.
TEST_P(ClapParameters, FlushSetsValuesWhileInactiveAndWhileActive)
{
    const std::vector<clap_param_info_t> all = parameters();
    ClapEventList events;
    for (const clap_param_info_t& info : all)
        if (!(info.flags & CLAP_PARAM_IS_READONLY)) events.parameter(0, info.id, info.max_value);
    host.params()->flush(host.plugin, events.events(), nullptr);
    for (const clap_param_info_t& info : all)
        if (!(info.flags & CLAP_PARAM_IS_READONLY)) {
            // Compared as floats, with the few units in the last place that EXPECT_FLOAT_EQ
            // allows, so a small rounding of the stored value passes.
            EXPECT_FLOAT_EQ(static_cast<float>(host.value(info.id)), static_cast<float>(info.max_value)) << info.name;
        }

    ASSERT_TRUE(host.activate());
    // The list still holds the events for the maximum, which must not be sent again.
    events.clear();
    for (const clap_param_info_t& info : all)
        if (!(info.flags & CLAP_PARAM_IS_READONLY)) events.parameter(0, info.id, info.min_value);
    host.params()->flush(host.plugin, events.events(), nullptr);
    for (const clap_param_info_t& info : all)
        if (!(info.flags & CLAP_PARAM_IS_READONLY)) {
            EXPECT_FLOAT_EQ(static_cast<float>(host.value(info.id)), static_cast<float>(info.min_value)) << info.name;
        }
    // Null lists are no events.
    host.params()->flush(host.plugin, nullptr, nullptr);
}

// Processes eight blocks of sound and collects what the plug-in reports. Reports may concern
// meters only; a report about a control would be an echo of the host's own event.
TEST_P(ClapParameters, MetersAreToldToTheHostAsTheyChangeAndTheHostsOwnChangesAreNotEchoed)
{
    std::vector<clap_id> meters, controls;
    for (const clap_param_info_t& info : parameters())
        (info.flags & CLAP_PARAM_IS_READONLY ? meters : controls).push_back(info.id);
    ASSERT_TRUE(host.activate());
    std::vector<float> left(512), right(512);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    std::vector<float> out_left(512), out_right(512);
    // A plug-in without inputs is given an empty list; others get the sine on both channels, so
    // that there is a level for meters to follow.
    const std::vector<float*> inputs = GetParam().inputs ? std::vector<float*>{left.data(), right.data()}
                                                         : std::vector<float*>{};
    ClapEventList events;
    // Sends the controls the values they already have: the sound stays the same, but an echo would
    // show up in told.
    for (const clap_id id : controls) events.parameter(0, id, host.value(id));
    // An instrument played by notes or its gate sounds.
    events.note(CLAP_EVENT_NOTE_ON, 0, 0, 60, 1.0);
    ClapOutputList told;
    for (int block = 0; block < 8; ++block) {
        // The events go in with the first block only; later blocks get a null list, which means no
        // events.
        host.process(512, inputs, {out_left.data(), out_right.data()}, block == 0 ? events.events() : nullptr,
                     told.events());
    }
    for (const clap_event_param_value_t& event : told.values) {
        EXPECT_NE(std::find(meters.begin(), meters.end(), event.param_id), meters.end())
            << "told of parameter " << event.param_id << " that only the host changed";
        EXPECT_EQ(event.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_EQ(event.header.size, sizeof(clap_event_param_value_t));
        EXPECT_EQ(event.note_id, -1);
    }
    for (const clap_id meter : meters) {
        SCOPED_TRACE(meter);
        // Searches from the end, since a meter may be told several times and only the latest
        // report has to match its current value.
        const auto last = std::find_if(told.values.rbegin(), told.values.rend(),
                                       [meter](const clap_event_param_value_t& e) { return e.param_id == meter; });
        // A meter that was never told must still be at its default; any other value means it moved
        // without a report.
        if (last == told.values.rend()) {
            EXPECT_EQ(host.value(meter), host.parameter_default(meter)) << "a meter that moved was not told";
            continue;
        }
        EXPECT_EQ(last->value, host.value(meter));
    }
}

// Runs these tests over the same plug-in cases as the descriptor tests.
INSTANTIATE_TEST_SUITE_P(Plugins, ClapParameters, testing::ValuesIn(clap_plugin_cases()), ClapCaseName());

}  // namespace

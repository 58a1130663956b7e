// The names hosts see: a label that repeats is told apart by the innermost
// groups that differ; labels that repeat within one group are reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collector.h"
#include "control_names.h"
#include "described_generator.h"

namespace {

// Builds small interfaces from described controls and compares the names derived from them. A
// table row's controls go into a described_generator, whose buildUserInterface() fills a VSTUI;
// control_names() then reads that description, so it has to be filled first. One test checks the
// resulting names, the other the pairs reported as indistinct.
ControlSpec level(std::vector<const char*> groups, const char* label = "Level")
{
    return {ControlKind::horizontal_slider, label, 0.5f, 0.0f, 1.0f, 0.0f, {}, std::move(groups)};
}

struct Naming {
    const char* what;
    std::vector<ControlSpec> controls;
    std::vector<std::string> names;  // in declaration order
};

class ControlNaming : public testing::TestWithParam<Naming> {};

TEST_P(ControlNaming, TellsRepeatedLabelsApartByTheirInnermostGroups)
{
    const GeneratorSpec spec{{{"name", "Named"}}, 0, 2, GetParam().controls};
    described_generator generator(spec);
    VSTUI description(0);
    generator.buildUserInterface(&description);
    const ControlNames named = control_names(description);
    std::vector<std::string> names;
    // names is indexed by element, as elems is. Elements with a negative port are skipped, so what
    // remains lines up with the row's controls.
    for (int32_t j = 0; j < description.elem_count; ++j)
        if (description.elems[j].port >= 0) names.push_back(named.names[static_cast<size_t>(j)]);
    EXPECT_EQ(names, GetParam().names);
    EXPECT_TRUE(named.indistinct.empty());
}

// In AsManyGroupsAsDiffer, Env is the innermost group of a single Level, so one group suffices
// there; the two under Osc need the next group out as well, giving A / Osc and B / Osc.
const Naming namings[] = {
    {"UniqueLabelsKeepTheirNames", {level({"Osc 1"}), level({"Osc 2"}, "Rate")}, {"Level", "Rate"}},
    {"OneGroupEach", {level({"Synth", "Osc 1"}), level({"Synth", "Osc 2"}), level({"Fx"})},
     {"Osc 1 / Level", "Osc 2 / Level", "Fx / Level"}},
    {"AsManyGroupsAsDiffer", {level({"A", "Osc"}), level({"B", "Osc"}), level({"B", "Env"})},
     {"A / Osc / Level", "B / Osc / Level", "Env / Level"}},
    {"OneInsideTheOther", {level({"Osc"}), level({"X", "Osc"})}, {"Osc / Level", "X / Osc / Level"}},
    {"UnlabelledGroupsPassedOver", {level({"", "Osc 1"}), level({"Osc 2", ""})}, {"Osc 1 / Level", "Osc 2 / Level"}},
    {"OneWithoutGroups", {level({}), level({"Osc"})}, {"Level", "Osc / Level"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ControlNaming, testing::ValuesIn(namings),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(ControlNaming, ReportsLabelsRepeatedInOneGroup)
{
    const GeneratorSpec spec{{{"name", "Named"}}, 0, 2, {level({"Osc"}), level({"Osc"}, "Rate"), level({"Osc"})}};
    described_generator generator(spec);
    VSTUI description(0);
    generator.buildUserInterface(&description);
    const ControlNames named = control_names(description);
    // Fatal on a mismatch, because the checks below index the first pair. Rate shares the group
    // Osc but not the label, so it belongs to no pair.
    ASSERT_EQ(named.indistinct.size(), 1u);
    EXPECT_STREQ(description.elems[named.indistinct[0].first].label, "Level");
    EXPECT_LT(named.indistinct[0].first, named.indistinct[0].second);
}

}  // namespace

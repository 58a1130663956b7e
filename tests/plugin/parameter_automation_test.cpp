// Which parameters a VST host may automate (effCanBeAutomated): every one a
// host sets, never a meter, which only the plug-in writes, nor an index that
// is no parameter.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "module_tunings.h"
#include "test_host.h"

namespace {

struct Module {
    const char* name;
    const char* path;
    std::vector<bool> automatable;  // by parameter index, every parameter
};

// gtest prints a failing case by its name.
void PrintTo(const Module& module, std::ostream* out) { *out << module.name; }

const Module modules[] = {
    // "gate", "volume", the meter "peak".
    {"MonoTest", MONOTEST_MODULE, {true, true, false}},
    // "gain", the meter "peak".
    {"MeterTest", METERTEST_MODULE, {true, false}},
    // "Drive", "Tone", "Mix", "Output", the meter "Level".
    {"StereoDrive", STEREODRIVE_MODULE, {true, true, true, true, false}},
    // "Gain", "sustain", the meter "level", "polyphony", "tuning".
    {"PolyTest", POLY_MODULE_PATH, {true, true, false, true, true}},
    {"Morvandel_42qx", ORVEK_MODULE_PATH, std::vector<bool>(16, true)},
};

class Automation : public ::testing::TestWithParam<Module> {};

TEST_P(Automation, EveryParameterButTheMeters)
{
    const Module& module = GetParam();
    TestHost host(module.path);
    ASSERT_NE(host.effect, nullptr);
    const auto count = static_cast<VstInt32>(module.automatable.size());
    ASSERT_EQ(host.effect->numParams, count);
    for (VstInt32 p = 0; p < count; ++p)
        EXPECT_EQ(host.dispatch(effCanBeAutomated, p), module.automatable[static_cast<size_t>(p)] ? 1 : 0) << p;
    EXPECT_EQ(host.dispatch(effCanBeAutomated, count), 0);
    EXPECT_EQ(host.dispatch(effCanBeAutomated, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, Automation, ::testing::ValuesIn(modules),
                         [](const ::testing::TestParamInfo<Module>& each) { return std::string(each.param.name); });

}  // namespace

// The state a CLAP host keeps in its session: saved, loaded into a fresh
// instance and saved again to the same bytes, through streams that move any
// number of bytes at a time; the tuning file found by its name; bytes damaged
// or cut short refused, leaving the instance as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clap_plugins.h"
#include "clap_test_host.h"
#include "module_tunings.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ClapState : public testing::TestWithParam<ClapPluginCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loaded()) << GetParam().clap_file;
        // Every parameter a host may move away from its default.
        ClapEventList events;
        for (uint32_t i = 0; i < host.parameter_count(); ++i) {
            const clap_param_info_t info = host.parameter(i);
            if (!(info.flags & CLAP_PARAM_IS_READONLY))
                events.parameter(0, info.id, info.min_value + 0.3 * (info.max_value - info.min_value));
        }
        host.params()->flush(host.plugin, events.events(), nullptr);
        ASSERT_TRUE(host.save(saved));
    }

    std::vector<double> values(const ClapTestHost& plugin) const
    {
        std::vector<double> all;
        for (uint32_t i = 0; i < plugin.parameter_count(); ++i) all.push_back(plugin.value(plugin.parameter(i).id));
        return all;
    }

    ClapTestHost host{GetParam().clap_file};
    Bytes saved;
};

TEST_P(ClapState, LoadedIntoAFreshInstanceItSavesAgainToTheSameBytes)
{
    for (const size_t step : {size_t{1}, size_t{3}, size_t{4096}, saved.size()}) {
        SCOPED_TRACE("streams of " + std::to_string(step) + " bytes a call");
        const ClapTestHost fresh(GetParam().clap_file);
        ASSERT_TRUE(fresh.loaded());
        ASSERT_TRUE(fresh.load(saved, step));
        EXPECT_EQ(values(fresh), values(host));
        Bytes again;
        ASSERT_TRUE(fresh.save(again, step));
        EXPECT_EQ(again, saved);
    }
}

TEST_P(ClapState, LoadsWhileActive)
{
    ClapTestHost fresh(GetParam().clap_file);
    ASSERT_TRUE(fresh.activate());
    ASSERT_TRUE(fresh.load(saved));
    EXPECT_EQ(values(fresh), values(host));
}

TEST_P(ClapState, DamagedOrTruncatedBytesAreRefusedAndChangeNothing)
{
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (size_t length = 0; length < saved.size(); ++length)
        damaged.emplace_back("cut to " + std::to_string(length), Bytes(saved.begin(), saved.begin() + length));
    Bytes longer = saved;
    longer.push_back(0);
    damaged.emplace_back("a byte too many", longer);
    for (size_t at = 0; at < 12; ++at) {
        Bytes changed = saved;
        changed[at] ^= 0x40;
        damaged.emplace_back("byte " + std::to_string(at) + " of the header changed", changed);
    }
    if (GetParam().has_voices) {
        // A tuning name longer than the bytes that follow.
        Bytes changed = saved;
        changed[saved.size() - 4] = 0xFF;
        damaged.emplace_back("a tuning name past the end", changed);
    }
    damaged.emplace_back("another plug-in's bytes", Bytes{'V', 's', 't', 'W', 0, 0, 0, 1, 0, 0, 0, 0});

    ClapTestHost fresh(GetParam().clap_file);
    ASSERT_TRUE(fresh.loaded());
    const std::vector<double> before = values(fresh);
    Bytes first;
    ASSERT_TRUE(fresh.save(first));
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(fresh.load(bytes));
        EXPECT_FALSE(fresh.load(bytes, 1));
    }
    EXPECT_EQ(values(fresh), before);
    Bytes after;
    ASSERT_TRUE(fresh.save(after));
    EXPECT_EQ(after, first);
}

TEST_P(ClapState, StreamsThatFailAreRefused)
{
    const auto* state = host.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);
    const clap_istream_t failing_in{nullptr, [](const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; }};
    const clap_ostream_t failing_out{nullptr,
                                     [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; }};
    const clap_ostream_t full_out{nullptr, [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; }};
    EXPECT_FALSE(state->load(host.plugin, &failing_in));
    EXPECT_FALSE(state->save(host.plugin, &failing_out));
    EXPECT_FALSE(state->save(host.plugin, &full_out));
}

INSTANTIATE_TEST_SUITE_P(Plugins, ClapState, testing::ValuesIn(clap_plugin_cases()), ClapCaseName());

// The polyphonic edition keeps its tuning by the file's name, as its LV2
// form does: the name, not the number saved beside it, selects the file.
TEST(ClapTuningState, TheSelectedTuningFileIsFoundByItsName)
{
    ClapTestHost poly(POLY_CLAP_PATH);
    ASSERT_TRUE(poly.loaded());
    clap_param_info_t tuning{};
    for (uint32_t i = 0; i < poly.parameter_count(); ++i)
        if (std::string(poly.parameter(i).name) == "tuning") tuning = poly.parameter(i);
    ASSERT_EQ(std::string(tuning.name), "tuning");
    ASSERT_EQ(tuning.max_value, 3.0);  // alpha, beta, gamma
    ClapEventList select;
    select.parameter(0, tuning.id, 2.0);
    poly.params()->flush(poly.plugin, select.events(), nullptr);
    ASSERT_EQ(poly.text(tuning.id, 2.0), "2 beta");
    Bytes saved;
    ASSERT_TRUE(poly.save(saved));
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(std::string(saved.end() - 4, saved.end()), "beta");

    // The number says "alpha"; the name says "beta".
    Bytes renumbered = saved;
    const float alpha = 1.0f;
    std::memcpy(&renumbered[renumbered.size() - 8 - sizeof alpha], &alpha, sizeof alpha);
    const ClapTestHost fresh(POLY_CLAP_PATH);
    ASSERT_TRUE(fresh.load(renumbered));
    EXPECT_EQ(fresh.value(tuning.id), 2.0);
    Bytes again;
    ASSERT_TRUE(fresh.save(again));
    EXPECT_EQ(again, saved);
}

// A host that offers its params extension hears of the values a load
// changed; one that offers nothing (the default here) is never asked.
TEST(ClapStateHost, ALoadAsksAHostThatOffersParamsToRescanTheValues)
{
    static int rescans = 0;
    static const clap_host_params_t host_params = {
        [](const clap_host_t*, clap_param_rescan_flags flags) {
            if (flags & CLAP_PARAM_RESCAN_VALUES) ++rescans;
        },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {}, [](const clap_host_t*) {}};
    ClapTestHost::offered_extensions() = [](const char* id) -> const void* {
        return std::strcmp(id, CLAP_EXT_PARAMS) == 0 ? &host_params : nullptr;
    };
    const ClapTestHost offering(EFFECT_CLAP_PATH);
    ClapTestHost::offered_extensions() = nullptr;
    ASSERT_TRUE(offering.loaded());
    Bytes saved;
    ASSERT_TRUE(offering.save(saved));
    ASSERT_TRUE(offering.load(saved));
    EXPECT_EQ(rescans, 1);
    EXPECT_FALSE(offering.load(Bytes{1, 2, 3}));
    EXPECT_EQ(rescans, 1);
}

}  // namespace

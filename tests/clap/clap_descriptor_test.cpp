// What a host reads of a CLAP file before it plays it: the factory and its
// one descriptor, the audio and note ports, and the extensions each kind of
// plug-in has or lacks; unknown ids and indices out of range answered with
// null or false.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clap_plugins.h"
#include "clap_test_host.h"

namespace {

// Runs each test below once per plug-in case. A failed load is a fatal failure in SetUp, so
// GoogleTest skips the test body and host.plugin is not used. GoogleTest sets the parameter before
// it builds the fixture, which lets the host member read GetParam() in its initializer.
class ClapDescription : public testing::TestWithParam<ClapPluginCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.loaded()) << GetParam().clap_file; }
    ClapTestHost host{GetParam().clap_file};
};

// Copies the descriptor's list, which ends with a null pointer, into strings that can be compared
// by content and order. A null list counts as empty.
std::vector<std::string> features_of(const clap_plugin_descriptor_t& descriptor)
{
    std::vector<std::string> features;
    for (const char* const* f = descriptor.features; f && *f; ++f) features.push_back(*f);
    return features;
}

TEST_P(ClapDescription, TheDescriptorNamesThePluginItsVersionAndItsFeatures)
{
    const clap_plugin_descriptor_t* descriptor = host.plugin->desc;
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(descriptor->clap_version));
    EXPECT_EQ(std::string(descriptor->id), GetParam().id);
    EXPECT_STRNE(descriptor->name, "");
    EXPECT_STRNE(descriptor->version, "");
    EXPECT_STRNE(descriptor->description, "");
    // These four may be empty strings, but a host may read them without a check, so they must not
    // be null.
    for (const char* text : {descriptor->vendor, descriptor->url, descriptor->manual_url, descriptor->support_url})
        EXPECT_NE(text, nullptr);
    EXPECT_EQ(features_of(*descriptor), GetParam().features);
}

// Asks for one thing that exists and for several that do not, at each level: entry, factory and
// plug-in.
TEST_P(ClapDescription, TheFactoryHasOnePluginAndAnswersOtherRequestsWithNull)
{
    const clap_plugin_entry_t* entry = ClapTestHost::entry(GetParam().clap_file);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get_factory("clap.no-such-factory"), nullptr);
    const clap_plugin_factory_t* factory = ClapTestHost::factory(GetParam().clap_file);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->get_plugin_count(factory), 1u);
    // Compares pointers, not contents: the factory and the instance must hand out the very same
    // descriptor.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), host.plugin->desc);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, &host.host, "org.example.no-such-plugin"), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, &host.host, nullptr), nullptr);
    EXPECT_EQ(host.plugin->get_extension(host.plugin, "clap.no-such-extension"), nullptr);
    EXPECT_EQ(host.plugin->get_extension(host.plugin, CLAP_EXT_GUI), nullptr);
}

TEST_P(ClapDescription, AudioPortsAreTheGeneratorsInputsAndOutputsAsMainPorts)
{
    const auto* ports = host.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    for (const bool is_input : {true, false}) {
        SCOPED_TRACE(is_input ? "input" : "output");
        const int channels = is_input ? GetParam().inputs : GetParam().outputs;
        ASSERT_EQ(ports->count(host.plugin, is_input), channels > 0 ? 1u : 0u);
        clap_audio_port_info_t info{};
        // Index 1 is out of range in both cases, with one port or with none, so this runs before
        // the channel check.
        EXPECT_FALSE(ports->get(host.plugin, 1, is_input, &info));
        if (channels == 0) continue;
        ASSERT_TRUE(ports->get(host.plugin, 0, is_input, &info));
        EXPECT_EQ(info.channel_count, static_cast<uint32_t>(channels));
        EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_AUDIO_PORT_IS_MAIN));
        // Anything other than two channels is expected to be a mono port.
        EXPECT_STREQ(info.port_type, channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO);
        EXPECT_STRNE(info.name, "");
        // An effect with as many inputs as outputs runs in place.
        if (GetParam().inputs == GetParam().outputs) {
            // Reached only when this side has channels, so with equal counts the opposite side has
            // a port 0 as well. As the loop visits both directions, each port must name the other
            // as its pair, and their ids must differ for that to be clear.
            clap_audio_port_info_t other{};
            ASSERT_TRUE(ports->get(host.plugin, 0, !is_input, &other));
            EXPECT_EQ(info.in_place_pair, other.id);
            EXPECT_NE(info.id, other.id);
        } else {
            EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
        }
    }
}

TEST_P(ClapDescription, ANoteInputTakesClapNotesFirstAndMidiToo)
{
    const auto* ports = host.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    // A plug-in without note input must not offer the extension at all; a table that reports 0
    // ports would fail.
    if (!GetParam().takes_notes) {
        EXPECT_EQ(ports, nullptr);
        return;
    }
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->count(host.plugin, false), 0u);
    ASSERT_EQ(ports->count(host.plugin, true), 1u);
    clap_note_port_info_t info{};
    EXPECT_FALSE(ports->get(host.plugin, 1, true, &info));
    // Index 0 is refused for outputs because the count there is 0.
    EXPECT_FALSE(ports->get(host.plugin, 0, false, &info));
    ASSERT_TRUE(ports->get(host.plugin, 0, true, &info));
    EXPECT_EQ(info.supported_dialects, static_cast<uint32_t>(CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ(info.preferred_dialect, static_cast<uint32_t>(CLAP_NOTE_DIALECT_CLAP));
}

// Latency must be offered even though it is 0, while voice information must be absent where there
// are no voices.
TEST_P(ClapDescription, LatencyIsNoneAndVoicesAreToldWhereThereAreAny)
{
    const auto* latency = host.extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->get(host.plugin), 0u);
    const auto* voices = host.extension<clap_plugin_voice_info_t>(CLAP_EXT_VOICE_INFO);
    if (!GetParam().has_voices) {
        EXPECT_EQ(voices, nullptr);
        return;
    }
    ASSERT_NE(voices, nullptr);
    // The voice information is read from an activated plug-in.
    ASSERT_TRUE(host.activate());
    clap_voice_info_t info{};
    ASSERT_TRUE(voices->get(host.plugin, &info));
    EXPECT_EQ(info.voice_capacity, 8u);
    // "polyphony" starts at half the voices.
    EXPECT_EQ(info.voice_count, 4u);
}

// Holds two instances at once: the descriptor and parameter table are shared between them, but the
// plug-in objects are separate.
TEST_P(ClapDescription, AnotherInstanceHasTheSameDescriptorAndExtensionTables)
{
    const ClapTestHost other(GetParam().clap_file);
    ASSERT_TRUE(other.loaded());
    EXPECT_EQ(other.plugin->desc, host.plugin->desc);
    EXPECT_NE(other.plugin, host.plugin);
    EXPECT_EQ(other.params(), host.params());
}

// Makes one run of the suite for each entry of clap_plugin_cases, with names from ClapCaseName.
INSTANTIATE_TEST_SUITE_P(Plugins, ClapDescription, testing::ValuesIn(clap_plugin_cases()), ClapCaseName());

}  // namespace

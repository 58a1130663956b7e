// The polyphonic edition keeps its tuning by the file's name: a state saved
// with "beta" selected, restored after a file whose name sorts first was
// added, plays "beta", although the "tuning" port's number now names
// another file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lv2_test_host.h"
#include "module_tunings.h"

namespace {

namespace fs = std::filesystem;

const char* const poly_uri = "urn:orvek:Morvandel_42qx_Poly";

std::unique_ptr<Lv2TestHost> poly_host()
{
    return std::make_unique<Lv2TestHost>(POLY_LV2_BUNDLE_DIR, poly_uri, 48000, 256);
}

// An A4 held over a few blocks, with the tuning port at `tuning` unless the
// host's state already set it.
std::vector<float> play_a4(Lv2TestHost& host, float tuning = -1.0f)
{
    if (tuning >= 0.0f) host.set(static_cast<uint32_t>(host.port("tuning")), tuning);
    host.midi(0, {0x90, 69, 100});
    std::vector<float> played, left, right;
    for (int b = 0; b < 40; ++b) {
        host.run(256, left, right);
        played.insert(played.end(), left.begin(), left.end());
    }
    return played;
}

// A tuning file added to the folder the module reads when it loads, removed
// again with the object.
class AddedTuningFile {
public:
    AddedTuningFile(const std::string& name, const std::vector<unsigned char>& message)
        : path(fs::path(std::getenv("ORVEK_HOME")) / "tuning" / (name + ".syx"))
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
    }
    ~AddedTuningFile() { fs::remove(path); }

private:
    fs::path path;
};

TEST(Lv2State, ARestoredTuningFollowsItsNameNotItsNumber)
{
    std::string saved;
    {
        // alpha 1, beta 2, gamma 3.
        const auto host = poly_host();
        ASSERT_TRUE(host->loaded());
        play_a4(*host, 2.0f);
        saved = host->save_state();
    }  // the module is unloaded with its last instance
    ASSERT_NE(saved.find("\"beta\""), std::string::npos) << saved;

    // aaa 1, alpha 2, beta 3, gamma 4, when the module loads again.
    const AddedTuningFile aaa("aaa", octave_tuning_message(-30));
    const auto restored = poly_host();
    ASSERT_TRUE(restored->restore_state(saved));
    EXPECT_EQ(restored->get(static_cast<uint32_t>(restored->port("tuning"))), 2.0f);  // the port as saved
    const std::vector<float> played = play_a4(*restored);

    const auto beta = poly_host();
    EXPECT_EQ(played, play_a4(*beta, 3.0f));
    // A host that keeps only the port value plays today's number: alpha.
    const auto ports_only = poly_host();
    EXPECT_NE(played, play_a4(*ports_only, 2.0f));
}

// With equal temperament nothing but the port is saved, and a restore
// leaves the port's number in charge.
TEST(Lv2State, EqualTemperamentIsKeptByThePortAlone)
{
    const auto host = poly_host();
    ASSERT_TRUE(host->loaded());
    const std::vector<float> plain = play_a4(*host, 0.0f);
    const std::string saved = host->save_state();
    EXPECT_EQ(saved.find("tuning_name"), std::string::npos) << saved;

    const auto restored = poly_host();
    restored->set(static_cast<uint32_t>(restored->port("tuning")), 1.0f);
    ASSERT_TRUE(restored->restore_state(saved));
    const auto reference = poly_host();
    EXPECT_EQ(play_a4(*restored), play_a4(*reference, 0.0f));
}

// A control keeps its declared symbol when its label changes: a state saved
// by the release before restores its value into the renamed control.
TEST(Lv2State, ADeclaredSymbolKeepsAStateThroughARenamedLabel)
{
    Lv2TestHost first(LV2_BUILD_DIR "/RenamedFirst.lv2", "urn:orvek:RenamedFirst", 48000, 256);
    Lv2TestHost next(LV2_BUILD_DIR "/RenamedNext.lv2", "urn:orvek:RenamedNext", 48000, 256);
    ASSERT_TRUE(first.loaded() && next.loaded());
    const int cutoff = first.port("cutoff"), brightness = next.port("cutoff");
    ASSERT_GE(cutoff, 0);
    ASSERT_GE(brightness, 0);
    EXPECT_EQ(first.port_name(static_cast<uint32_t>(cutoff)), "Cutoff");
    EXPECT_EQ(next.port_name(static_cast<uint32_t>(brightness)), "Brightness");
    first.set(static_cast<uint32_t>(cutoff), 0.8f);
    std::vector<float> left, right;
    first.run(16, left, right);
    ASSERT_TRUE(next.restore_state(first.save_state()));
    EXPECT_EQ(next.get(static_cast<uint32_t>(brightness)), 0.8f);
}

}  // namespace

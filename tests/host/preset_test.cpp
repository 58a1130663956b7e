// Program presets (.fxp) written by orvek-render: the opaque-chunk form with
// big-endian header fields, loaded back into a fresh instance byte for byte,
// and refused for another plug-in; and for LV2, presets of the control
// values in Turtle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// The caller must make sure that at + 3 lies inside the bytes, as nothing here checks it. For 5a
// 33 79 e3 the result is 0x5a3379e3.
std::uint32_t big_endian(const std::vector<unsigned char>& bytes, size_t at)
{
    // Each byte is widened to 32 unsigned bits before its shift; left as it is, it would be
    // promoted to a signed int, and a byte of 0x80 or more shifted by 24 would not fit.
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::string four(const std::vector<unsigned char>& bytes, size_t at)
{
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
}

// The chunk's values start at byte 60, after 56 bytes of header and the 4 of the chunk's size, so
// index 2 is read from byte 68. They are in the machine's own byte order, unlike the header's
// fields, and are copied out because a cast pointer would break the aliasing rules.
float chunk_float(const std::vector<unsigned char>& bytes, int index)
{
    float value;
    std::memcpy(&value, bytes.data() + 60 + 4 * index, sizeof value);
    return value;
}

TEST(Preset, OpaqueChunkFormWithBigEndianHeader)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "Gain=4", "--set", "freq=440", "--save-preset", dir / "a.fxp"}).status, 0);
    const std::vector<unsigned char> bytes = read_bytes(dir / "a.fxp");
    // 16 parameters of 4 bytes make the 64. This has to stop the test on failure, because the
    // readers below index the bytes without a check.
    ASSERT_EQ(bytes.size(), 56u + 4u + 64u);
    EXPECT_EQ(four(bytes, 0), "CcnK");
    // The size field leaves out the magic and itself: 124 bytes in the file give 116.
    EXPECT_EQ(big_endian(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(four(bytes, 8), "FPCh");
    EXPECT_EQ(big_endian(bytes, 12), 1u);           // format version
    EXPECT_EQ(big_endian(bytes, 16), 0x5a3379e3u);  // the module's unique id
    EXPECT_EQ(big_endian(bytes, 24), 16u);          // parameters
    // Reads up to the first zero byte of the name field, which runs from byte 28 to the chunk's
    // size at 56.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 28)), "Default");
    EXPECT_EQ(big_endian(bytes, 56), 64u);          // chunk size
    EXPECT_EQ(chunk_float(bytes, 2), 4.0f);         // Gain
    EXPECT_EQ(chunk_float(bytes, 12), 440.0f);      // freq
}

TEST(Preset, LoadsIntoAFreshInstanceWithTheSameChunk)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "Gain=4", "--set", "Torque=0.625", "--set", "gate=1", "--save-preset", dir / "a.fxp"}).status, 0);
    // The untouched defaults serve as a counter-check: if saving ignored the settings, a.fxp and
    // b.fxp would still be equal, but so would this file.
    ASSERT_EQ(run_host({"--save-preset", dir / "default.fxp"}).status, 0);
    ASSERT_EQ(run_host({"--load-preset", dir / "a.fxp", "--save-preset", dir / "b.fxp"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "b.fxp"), read_bytes(dir / "a.fxp"));
    EXPECT_NE(read_bytes(dir / "default.fxp"), read_bytes(dir / "a.fxp"));

    // Equal files alone could come from a host that only copies the chunk through; the listing
    // shows that the value reached the parameter.
    const RunResult listed = run_host({"--load-preset", dir / "a.fxp", "--list"});
    EXPECT_EQ(listed_display(listed.out, "Torque"), "0.625") << listed.out;
}

TEST(Preset, SetAfterLoadWins)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "Gain=4", "--save-preset", dir / "a.fxp"}).status, 0);
    // The file holds Gain 4 and the option says 2, so the displayed value tells which of them was
    // applied last.
    const RunResult listed = run_host({"--load-preset", dir / "a.fxp", "--set", "Gain=2", "--list"});
    EXPECT_EQ(listed_display(listed.out, "Gain"), "2") << listed.out;
}

TEST(Preset, AnotherUniqueIdIsRefused)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--save-preset", dir / "a.fxp"}).status, 0);
    std::vector<unsigned char> bytes = read_bytes(dir / "a.fxp");
    // The id fills bytes 16 to 19 with the highest first, so this turns 0xe3 into 0xe2 and changes
    // the id by one. The rest of the file stays valid, which leaves the id as the only ground for
    // refusal.
    bytes[19] ^= 0x01;  // the last byte of the unique id
    write_bytes(dir / "other.fxp", bytes);
    const RunResult result = run_host({"--load-preset", dir / "other.fxp", "--list"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("it is for another plug-in (id 0x5a3379e2), this module is 0x5a3379e3"), std::string::npos)
        << result.err;
}

// Appends the highest byte first, the reverse of big_endian above: 16 becomes 00 00 00 10. The
// cast keeps the low 8 bits of each shifted value.
void put_big_endian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The parameter form 'FxCk', as hosts write it for modules without chunks:
// every parameter normalised, as a big-endian float.
TEST(Preset, ParameterFormSetsEveryParameter)
{
    TempDir dir;
    std::vector<unsigned char> bytes;
    for (char c : std::string("CcnK")) bytes.push_back(static_cast<unsigned char>(c));
    // The size is not known yet; bytes 4 to 7 are filled in below, once the parameters are in.
    put_big_endian(bytes, 0);
    for (char c : std::string("FxCk")) bytes.push_back(static_cast<unsigned char>(c));
    put_big_endian(bytes, 1);
    put_big_endian(bytes, 0x5a3379e3u);
    put_big_endian(bytes, 1);
    put_big_endian(bytes, 16);
    // An empty name of 28 bytes, up to byte 56. The parameters follow at once, as this form has no
    // chunk size field before them.
    bytes.resize(bytes.size() + 28, 0);
    for (int i = 0; i < 16; ++i) {
        const float value = i == 2 ? 0.5f : 0.0f;  // Gain 4, everything else at its minimum
        std::uint32_t bits;
        // The float's bits go through an integer so that put_big_endian can order them; the chunk
        // form stores its floats without this step.
        std::memcpy(&bits, &value, sizeof bits);
        put_big_endian(bytes, bits);
    }
    // 56 bytes of header and 16 floats make 120 bytes, so the field gets 112.
    const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (24 - 8 * i));
    write_bytes(dir / "params.fxp", bytes);

    const RunResult listed = run_host({"--load-preset", dir / "params.fxp", "--list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed_display(listed.out, "Gain"), "4") << listed.out;
    // A normalised 0 arrives as 40, the low end of freq's range, so the stored values are scaled
    // to each parameter's own units.
    EXPECT_EQ(listed_display(listed.out, "freq"), "40") << listed.out;

    bytes.resize(bytes.size() - 4);  // 15 parameters
    // The size drops from 112 to 108. Its last byte is large enough to take the 4 away without a
    // borrow, so the other three stay as they are. With size and count both matching the shorter
    // file, only the module's own number of parameters can refuse it.
    bytes[7] = static_cast<unsigned char>(bytes[7] - 4);
    bytes[27] = 15;
    write_bytes(dir / "fifteen.fxp", bytes);
    const RunResult refused = run_host({"--load-preset", dir / "fifteen.fxp", "--list"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("it holds 15 parameters, this module has 16"), std::string::npos) << refused.err;
}

TEST(Preset, ModuleWithVoicesRoundTrips)
{
    TempDir dir;
    ASSERT_EQ(run_host({"-m", POLY_MODULE_PATH, "--set", "Gain=1.5", "--save-preset", dir / "a.fxp"}).status, 0);
    // The module has to be named again here, since the preset is accepted only by a module with
    // the same unique id.
    ASSERT_EQ(run_host({"-m", POLY_MODULE_PATH, "--load-preset", dir / "a.fxp", "--save-preset", dir / "b.fxp"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "b.fxp"), read_bytes(dir / "a.fxp"));
    // This module's chunk is 20 bytes, not 64, so the file is 84 bytes long.
    EXPECT_EQ(read_bytes(dir / "a.fxp").size(), 56u + 4u + 20u);
}

// A valid preset may hold any value: one far beyond "Gain"'s range (0 .. 8)
// comes back from the module as it was stored but is heard as 8, not at
// +110 dBFS.
TEST(Preset, ValueBeyondItsRangeIsHeardAtTheRangesEnd)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "Gain=8", "--set", "gate=1", "--save-preset", dir / "at_end.fxp"}).status, 0);
    std::vector<unsigned char> bytes = read_bytes(dir / "at_end.fxp");
    // Guards the write below, which goes to bytes 68 to 71.
    ASSERT_EQ(bytes.size(), 124u);
    const float huge = 1e30f;
    // Overwrites Gain in place, in the byte order chunk_float reads. No length changes, so the
    // header still holds.
    std::memcpy(bytes.data() + 60 + 4 * 2, &huge, sizeof huge);
    write_bytes(dir / "loud.fxp", bytes);

    ASSERT_EQ(run_host({"-q", "-f", "float", "--length", "1", "--load-preset", dir / "at_end.fxp", dir / "at_end.wav"}).status, 0);
    ASSERT_EQ(run_host({"-q", "-f", "float", "--length", "1", "--load-preset", dir / "loud.fxp",
                        "--save-preset", dir / "loud_again.fxp", dir / "loud.wav"}).status, 0);
    // Gain is still 1e30 in the file saved after loading, so the limit acts on the sound and not
    // on the stored value.
    EXPECT_EQ(read_bytes(dir / "loud_again.fxp"), bytes);  // stored as it was
    const Sound at_end = read_sound(dir / "at_end.wav"), loud = read_sound(dir / "loud.wav");
    // Both renders must match sample for sample, as both are heard at Gain 8.
    ASSERT_EQ(loud.samples, at_end.samples);
    float peak = 0.0f;
    for (float x : loud.samples[0]) peak = std::max(peak, std::fabs(x));
    // Two silent renders would also be equal, so the peak must show that something sounds; the
    // upper bound rules out both being far too loud.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 2.0f);
}

TEST(Preset, Lv2PresetHoldsTheControlValuesInTurtle)
{
    TempDir dir;
    const std::string mono = "urn:orvek:Morvandel_42qx";
    ASSERT_EQ(run_host({"--lv2", mono, "--set", "Gain=4", "--set", "freq=440", "--save-preset", dir / "a.ttl"}).status, 0);
    const std::vector<unsigned char> bytes = read_bytes(dir / "a.ttl");
    const std::string text(bytes.begin(), bytes.end());
    // Its subject is the file itself, its label the file's name.
    for (const char* words : {"@prefix pset: <http://lv2plug.in/ns/ext/presets#>", "\n<>\n\ta pset:Preset",
                              "lv2:appliesTo <urn:orvek:Morvandel_42qx>", "rdfs:label \"a\"",
                              "lv2:symbol \"gain\" ;\n\t\tpset:value 4.0",
                              "lv2:symbol \"freq\" ;\n\t\tpset:value 440.0"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;

    // Saved again under the same name, elsewhere: the same bytes.
    std::filesystem::create_directory(dir / "again");
    // The label is taken from the file's name, so a copy saved under another name would differ in
    // that line.
    ASSERT_EQ(run_host({"--lv2", mono, "--load-preset", dir / "a.ttl", "--save-preset", dir / "again/a.ttl"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "again/a.ttl"), bytes);
    const RunResult listed = run_host({"--lv2", mono, "--load-preset", dir / "a.ttl", "--list"});
    EXPECT_EQ(listed_display(listed.out, "Gain"), "4") << listed.out;
    EXPECT_EQ(listed_display(listed.out, "freq"), "440") << listed.out;

    // Loaded, it sounds as the same values set one by one.
    ASSERT_EQ(run_host({"-q", "-f", "float", "--lv2", mono, "--load-preset", dir / "a.ttl", "--set", "gate=1", "-t", "0.2",
                        dir / "preset.wav"}).status, 0);
    // The gate is set by hand in both runs, as the preset was saved without it, and both last
    // equally long, so only the way Gain and freq arrive differs.
    ASSERT_EQ(run_host({"-q", "-f", "float", "--lv2", mono, "--set", "Gain=4", "--set", "freq=440", "--set", "gate=1", "-t",
                        "0.2", dir / "set.wav"}).status, 0);
    EXPECT_EQ(read_sound(dir / "preset.wav").samples, read_sound(dir / "set.wav").samples);
}

}  // namespace

// The factory sounds as a VST host reaches them: the polyphonic edition
// offers them as programs, each loading as its program file does; the
// original module keeps its one program. Loading a sound changes the sound
// and nothing the player plays: a held note goes on, as if its "freq" and
// "gate" had been set again, and the polyphony and the tuning stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module_tunings.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr VstInt32 block = 256;
constexpr int mono_freq = 12, mono_gate = 13;

// The factory program files beside a module (DIR/NAME.presets for
// DIR/NAME.so), by name order.
std::vector<fs::path> program_files(const std::string& module)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(module.substr(0, module.rfind('.')) + ".presets"))
        if (entry.path().extension() == ".fxp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The chunk of a program file (FPCh: the chunk from byte 60).
std::vector<unsigned char> chunk_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.size() > 60 ? std::vector<unsigned char>(bytes.begin() + 60, bytes.end()) : bytes;
}

std::string sound_name(const fs::path& file)
{
    std::string name = file.stem().string();
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float x) { return x == 0.0f; });
}

TEST(FactoryPrograms, ThePolyphonicEditionOffersEverySoundAsAProgram)
{
    TestHost host(POLY_EDITION_PATH);
    const std::vector<fs::path> files = program_files(POLY_EDITION_PATH);
    ASSERT_GE(files.size(), 16u);
    ASSERT_EQ(host.effect->numPrograms, static_cast<VstInt32>(files.size() + 1));
    std::vector<std::string> names;
    for (VstInt32 p = 1; p < host.effect->numPrograms; ++p) names.push_back(host.text(effGetProgramNameIndexed, p));
    std::vector<std::string> expected;
    for (const fs::path& file : files) expected.push_back(sound_name(file));
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(host.text(effGetProgramNameIndexed, 0), "Default");
    char beyond[64] = {};
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, host.effect->numPrograms, 0, beyond), 0);
}

TEST(FactoryPrograms, TheOriginalModuleKeepsItsOneProgram)
{
    TestHost host(ORVEK_MODULE_PATH);
    EXPECT_EQ(host.effect->numPrograms, 1);
    EXPECT_EQ(host.text(effGetProgramName), "Default");
}

// A program and its program file give the instrument the same state.
TEST(FactoryPrograms, EachLoadsAsItsProgramFileDoes)
{
    TestHost probe(POLY_EDITION_PATH);
    for (VstInt32 p = 1; p < probe.effect->numPrograms; ++p) {
        const std::string name = probe.text(effGetProgramNameIndexed, p);
        TestHost by_program(POLY_EDITION_PATH), by_file(POLY_EDITION_PATH);
        by_program.dispatch(effSetProgram, 0, p);
        EXPECT_EQ(by_program.text(effGetProgramName), name);
        std::string stem = name;
        std::replace(stem.begin(), stem.end(), ' ', '_');
        ASSERT_EQ(by_file.set_chunk(chunk_of(fs::path(POLY_EDITION_PATH).replace_extension(".presets") / (stem + ".fxp"))),
                  0);
        EXPECT_EQ(by_program.chunk(), by_file.chunk()) << name;
    }
}

// The mono edition's held note through every program file: the same
// samples as when "freq" and "gate" are set again right after the load.
TEST(FactoryPrograms, AHeldNoteGoesOnThroughEveryProgramFile)
{
    for (const fs::path& file : program_files(ORVEK_MODULE_PATH)) {
        TestHost loaded(ORVEK_MODULE_PATH), set_again(ORVEK_MODULE_PATH);
        std::vector<float> left, right, again_left, again_right;
        for (TestHost* host : {&loaded, &set_again}) {
            host->type_in(mono_freq, "330");
            host->type_in(mono_gate, "1");
            host->resume(48000.0f, block);
            host->render(left, right, block);
            ASSERT_EQ(host->set_chunk(chunk_of(file)), 0);
        }
        set_again.type_in(mono_freq, "330");
        set_again.type_in(mono_gate, "1");
        for (int b = 0; b < 40; ++b) {
            loaded.render(left, right, block);
            set_again.render(again_left, again_right, block);
            ASSERT_EQ(left, again_left) << file << " block " << b;
        }
        EXPECT_FALSE(silent(left)) << file;
    }
}

// The polyphonic edition's chord, polyphony and tuning through every
// program and every program file.
TEST(FactoryPrograms, PolyphonyTuningAndTheChordStayThroughEverySound)
{
    TestHost host(POLY_EDITION_PATH);
    const VstInt32 polyphony = host.effect->numParams - 2, tuning = polyphony + 1;
    host.type_in(polyphony, "8");
    host.type_in(tuning, "1");
    host.resume(48000.0f, block);
    VstEventList chord;
    const unsigned char notes[] = {48, 55, 60, 64, 67, 72};
    for (unsigned char note : notes) chord.midi(0x90, note, 100);
    host.send(chord);
    std::vector<float> left, right;
    host.render(left, right, block);
    const std::vector<fs::path> files = program_files(POLY_EDITION_PATH);
    for (VstInt32 p = 1; p < host.effect->numPrograms + static_cast<VstInt32>(files.size()); ++p) {
        if (p < host.effect->numPrograms)
            host.dispatch(effSetProgram, 0, p);
        else
            ASSERT_EQ(host.set_chunk(chunk_of(files[static_cast<size_t>(p - host.effect->numPrograms)])), 0);
        host.render(left, right, block);
        host.render(left, right, block);
        EXPECT_EQ(host.display(polyphony), "8 voices") << p;
        EXPECT_EQ(host.display(tuning), "1 alpha") << p;
        EXPECT_FALSE(silent(left)) << p;
    }
}

}  // namespace

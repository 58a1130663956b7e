// Writes a plug-in's factory presets as VST program files at build time,
// from the module's own code:
//   orvek-vst-presets PRESET_FILE OUTPUT_DIR
// OUTPUT_DIR then holds one NAME.fxp per preset (factory_presets.h) and no
// other .fxp: the module's program of the sound, named after it, whose
// played controls ("freq", "gate", "polyphony", "tuning") a load leaves as
// they are. A preset file with problems is
// refused: one line per problem on stderr, exit status 1, nothing written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "factory_presets.h"
#include "instrument.h"
#include "vst_program_file.h"
#include "whole_file.h"
#include "wrapper.h"

namespace {

namespace fs = std::filesystem;

// The host of a module made only to be asked for its state.
VstIntPtr quiet_host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// [main-thread] The program file of factory sound `sound`: the module's
// chunk of the sound's state, in which what the player plays (NaN) stays
// as it is when a host loads it, and the sound's name.
std::vector<unsigned char> program_file(int sound)
{
    auto* wrapper = static_cast<VSTWrapper*>(createEffectInstance(quiet_host));
    AEffect* effect = wrapper->getAeffect();
    ProgramPreset program;
    program.opaque_chunk = (effect->flags & effFlagsProgramChunks) != 0;
    program.plugin_id = effect->uniqueID;
    program.plugin_version = effect->version;
    program.parameter_count = effect->numParams;
    program.name = Instrument::factory_sound_name(sound);
    std::vector<float> state(wrapper->instrument->state_size() / sizeof(float));
    wrapper->instrument->factory_sound_state(sound, state.data());
    if (program.opaque_chunk) {
        program.chunk.resize(state.size() * sizeof(float));
        if (!state.empty()) std::memcpy(program.chunk.data(), state.data(), program.chunk.size());
    } else {
        for (int i = 0; i < effect->numParams; ++i) program.parameters.push_back(effect->getParameter(effect, i));
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return encode_preset(program);
}

bool write_file(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    if (write_whole_file(path, bytes.data(), bytes.size())) return true;
    std::fprintf(stderr, "orvek-vst-presets: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvek-vst-presets PRESET_FILE OUTPUT_DIR\n");
        return 2;
    }
    const FactoryPresetFile file = read_factory_presets(argv[1], Instrument(44100));
    for (const std::string& problem : file.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!file.problems.empty()) return 1;

    const fs::path dir = argv[2];
    std::error_code error;
    fs::create_directories(dir, error);
    // A preset renamed or removed leaves no file behind.
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (entry.path().extension() == ".fxp") fs::remove(entry.path(), error);
    // The sounds compiled in are the file's, in its order.
    for (int sound = 0; sound < Instrument::factory_sound_count(); ++sound)
        if (!write_file(dir / (factory_preset_file_stem(Instrument::factory_sound_name(sound)) + ".fxp"),
                        program_file(sound)))
            return 1;
    return 0;
}

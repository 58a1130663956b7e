// Writes a plug-in's factory presets as VST program files at build time,
// from the module's own code:
//   orvek-vst-presets PRESET_FILE OUTPUT_DIR
// OUTPUT_DIR then holds one NAME.fxp per preset (factory_presets.h) and no
// other .fxp: the bytes a host writes when it saves the module's program
// after typing in the preset's values. A preset file with problems is
// refused: one line per problem on stderr, exit status 1, nothing written.
#include <cstdio>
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

// [main-thread] The module's program after the preset's values are typed
// in, as a host saves it.
std::vector<unsigned char> program_file(const FactoryPreset& preset)
{
    AEffect* effect = createEffectInstance(quiet_host)->getAeffect();
    const auto request = [effect](VstInt32 opcode, VstInt32 index, void* ptr) {
        return effect->dispatcher(effect, opcode, index, 0, ptr, 0.0f);
    };
    for (const auto& [index, value] : preset.settings) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        request(effString2Parameter, index, text);
    }
    ProgramPreset program;
    program.opaque_chunk = (effect->flags & effFlagsProgramChunks) != 0;
    program.plugin_id = effect->uniqueID;
    program.plugin_version = effect->version;
    program.parameter_count = effect->numParams;
    char name[kVstMaxProgNameLen + 1] = {};
    request(effGetProgramName, 0, name);
    program.name = name;
    if (program.opaque_chunk) {
        void* data = nullptr;
        const auto size = static_cast<size_t>(request(effGetChunk, 0, &data));
        const auto* bytes = static_cast<const unsigned char*>(data);
        program.chunk.assign(bytes, bytes + size);
    } else {
        for (int i = 0; i < effect->numParams; ++i) program.parameters.push_back(effect->getParameter(effect, i));
    }
    request(effClose, 0, nullptr);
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
    for (const FactoryPreset& preset : file.presets)
        if (!write_file(dir / (factory_preset_file_stem(preset.name) + ".fxp"), program_file(preset))) return 1;
    return 0;
}

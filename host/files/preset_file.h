// VST 2 program preset files (.fxp): the opaque-chunk form 'FPCh' and the
// parameter form 'FxCk', both behind the 'CcnK' header. Header fields and
// parameter values are big-endian; a chunk is stored as the module gave it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramPreset {
    bool opaque_chunk = true;  // 'FPCh'; otherwise 'FxCk'
    std::int32_t plugin_id = 0;
    std::int32_t plugin_version = 0;
    std::int32_t parameter_count = 0;
    std::string name;                  // at most 27 characters are kept
    std::vector<unsigned char> chunk;  // opaque form
    std::vector<float> parameters;     // parameter form, normalised
};

std::vector<unsigned char> encode_preset(const ProgramPreset& preset);

// Throws HostError naming the path when bytes are not a program preset.
ProgramPreset decode_preset(const std::vector<unsigned char>& bytes, const std::string& path);

ProgramPreset read_preset_file(const std::string& path);

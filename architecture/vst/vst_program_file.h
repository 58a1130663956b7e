// VST 2 program files (.fxp): the opaque-chunk form 'FPCh' and the parameter
// form 'FxCk', both behind the 'CcnK' header. Header fields and parameter
// values are big-endian; a chunk is stored as the module gave it. Written the
// same way by a host saving a program and by a build writing factory sounds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vst_interface.h"

struct ProgramPreset {
    bool opaque_chunk = true;  // 'FPCh'; otherwise 'FxCk'
    std::int32_t plugin_id = 0;
    std::int32_t plugin_version = 0;
    std::int32_t parameter_count = 0;
    std::string name;                  // at most 27 characters are kept
    std::vector<unsigned char> chunk;  // opaque form
    std::vector<float> parameters;     // parameter form, normalised
};

namespace vst_program_file {

inline constexpr std::int32_t magic_container = vstFourCC('C', 'c', 'n', 'K');
inline constexpr std::int32_t magic_chunk_program = vstFourCC('F', 'P', 'C', 'h');
inline constexpr std::int32_t magic_parameter_program = vstFourCC('F', 'x', 'C', 'k');
inline constexpr std::int32_t magic_chunk_bank = vstFourCC('F', 'B', 'C', 'h');
inline constexpr std::int32_t magic_parameter_bank = vstFourCC('F', 'x', 'B', 'k');
inline constexpr std::int32_t format_version = 1;
inline constexpr size_t name_field = 28;
// magic, size, form, version, id, plug-in version, parameter count, name
inline constexpr size_t header_size = 7 * 4 + name_field;

inline void put_u32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

}  // namespace vst_program_file

inline std::vector<unsigned char> encode_preset(const ProgramPreset& preset)
{
    using namespace vst_program_file;
    const auto put_i32 = [](std::vector<unsigned char>& out, std::int32_t value) {
        put_u32(out, static_cast<std::uint32_t>(value));
    };
    std::vector<unsigned char> out;
    put_i32(out, magic_container);
    put_u32(out, 0);  // size, filled in below
    put_i32(out, preset.opaque_chunk ? magic_chunk_program : magic_parameter_program);
    put_i32(out, format_version);
    put_i32(out, preset.plugin_id);
    put_i32(out, preset.plugin_version);
    put_i32(out, preset.parameter_count);
    char name[name_field] = {};
    std::strncpy(name, preset.name.c_str(), name_field - 1);
    out.insert(out.end(), name, name + name_field);
    if (preset.opaque_chunk) {
        put_u32(out, static_cast<std::uint32_t>(preset.chunk.size()));
        out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
    } else {
        for (float value : preset.parameters) {
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            put_u32(out, bits);
        }
    }
    const auto size = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (24 - 8 * i));
    return out;
}

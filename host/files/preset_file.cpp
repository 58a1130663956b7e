/*
 * Turns the bytes of a program preset into a ProgramPreset, holding either an opaque chunk or a
 * list of float parameters. The header is checked first, and each size it declares must match the
 * bytes present exactly before the contents are copied. read_preset_file fetches the bytes and
 * passes them to decode_preset, with the path serving only the messages.
 */
#include "preset_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_error.h"
#include "input_file.h"
#include "text.h"

namespace {

using namespace vst_program_file;

// Big-endian, whatever the machine: the bytes 43 63 6E 4B give 0x43636E4B, "CcnK". The caller
// makes sure that four bytes exist at the offset.
std::uint32_t get_u32(const std::vector<unsigned char>& in, size_t at)
{
    return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) | (std::uint32_t{in[at + 2]} << 8) |
           std::uint32_t{in[at + 3]};
}

std::int32_t get_i32(const std::vector<unsigned char>& in, size_t at) { return static_cast<std::int32_t>(get_u32(in, at)); }

std::string bytes_text(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

}  // namespace

ProgramPreset decode_preset(const std::vector<unsigned char>& bytes, const std::string& path)
{
    const auto fail = [&](const std::string& reason) -> HostError {
        return HostError("cannot load preset " + quoted(path) + ": " + reason);
    };
    // The size is tested first, since the magic and the length after it take 8 bytes.
    if (bytes.size() < 8 || get_i32(bytes, 0) != magic_container)
        throw fail("not a VST program preset (.fxp files start with 'CcnK')");
    const std::uint32_t declared = get_u32(bytes, 4);
    if (bytes.size() < header_size) throw fail("the file is cut short (" + bytes_text(bytes.size()) + ")");
    // The declared length leaves out the magic and itself: a file of 100 bytes must declare 92.
    if (declared != bytes.size() - 8)
        throw fail("its header gives " + bytes_text(declared) + " after the first 8, the file has " +
                   bytes_text(bytes.size() - 8));

    const std::int32_t form = get_i32(bytes, 8);
    if (form == magic_chunk_bank || form == magic_parameter_bank)
        throw fail("it is a bank of programs (.fxb), not a single program preset");
    if (form != magic_chunk_program && form != magic_parameter_program)
        throw fail("unknown preset form '" + fourcc_text(form) + "' (expected 'FPCh' or 'FxCk')");

    ProgramPreset preset;
    preset.opaque_chunk = form == magic_chunk_program;
    preset.plugin_id = get_i32(bytes, 16);
    preset.plugin_version = get_i32(bytes, 20);
    preset.parameter_count = get_i32(bytes, 24);
    const char* name = reinterpret_cast<const char*>(bytes.data() + 28);
    // A name may fill its field with no terminating zero, so the search stops at the field's end.
    preset.name.assign(name, strnlen(name, name_field));

    if (preset.opaque_chunk) {
        if (bytes.size() < header_size + 4) throw fail("the chunk size is missing");
        const std::uint32_t chunk_size = get_u32(bytes, header_size);
        // The subtraction cannot wrap, because the test above ensures at least header_size + 4
        // bytes.
        if (chunk_size != bytes.size() - header_size - 4)
            throw fail("its chunk size field gives " + bytes_text(chunk_size) + ", the file holds " +
                       bytes_text(bytes.size() - header_size - 4));
        preset.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header_size + 4), bytes.end());
    } else {
        // A negative count is ruled out first, as the cast would make it huge. The exact match
        // also lets the loop below read whole values up to the end.
        if (preset.parameter_count < 0 ||
            static_cast<size_t>(preset.parameter_count) * 4 != bytes.size() - header_size)
            throw fail("it declares " + std::to_string(preset.parameter_count) + " parameters but holds " +
                       bytes_text(bytes.size() - header_size) + " of values");
        for (size_t at = header_size; at < bytes.size(); at += 4) {
            const std::uint32_t bits = get_u32(bytes, at);
            float value;
            // Copies the bit pattern rather than converting the number: 0x3F000000 becomes 0.5.
            std::memcpy(&value, &bits, sizeof value);
            preset.parameters.push_back(value);
        }
    }
    return preset;
}

ProgramPreset read_preset_file(const std::string& path)
{
    return decode_preset(read_input_file(path, "cannot load preset"), path);
}

/*
 * Turns an instrument's state into one byte string and back. Saving appends the magic, version,
 * state length, raw floats and, with voices, the length-prefixed tuning name; restoring walks the
 * same fields in the same order through a Reader, so both functions must change together.
 * Restoring checks the whole input before it touches the instrument, which keeps a refused state
 * free of side effects. The floats go in as they lie in memory, unlike the lengths, whose byte
 * order is fixed.
 */
#include "clap_state_format.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "instrument.h"

namespace {

constexpr unsigned char magic[4] = {'O', 'r', 'v', 'C'};
constexpr uint32_t layout_version = 1;
constexpr uint32_t longest_tuning_name = 4096;

void append_u32(std::vector<unsigned char>& bytes, uint32_t value)
{
    // Lowest byte first whatever the processor: 300 becomes 2C 01 00 00 in hex.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// Reads the bytes in order; any read past the end fails every later one.
struct Reader {
    const unsigned char* at;
    size_t left;

    // A short read returns false and leaves at and left where they were.
    bool u32(uint32_t* value)
    {
        if (left < 4) return false;
        *value = 0;
        for (int i = 0; i < 4; ++i) *value |= static_cast<uint32_t>(at[i]) << (8 * i);
        at += 4;
        left -= 4;
        return true;
    }
    bool take(size_t size, const unsigned char** start)
    {
        if (left < size) return false;
        *start = at;
        at += size;
        left -= size;
        return true;
    }
};

}  // namespace

std::vector<unsigned char> clap_state_bytes(const Instrument& instrument)
{
    const size_t size = instrument.state_size();
    std::vector<float> values(size / sizeof(float));
    instrument.save_state(values.data());
    std::vector<unsigned char> bytes(magic, magic + sizeof magic);
    append_u32(bytes, layout_version);
    append_u32(bytes, static_cast<uint32_t>(size));
    const auto* state = reinterpret_cast<const unsigned char*>(values.data());
    // Three floats without voices make 12 header bytes and 12 state bytes, 24 in all.
    bytes.insert(bytes.end(), state, state + size);
    if (instrument.has_voices()) {
        const std::string tuning = instrument.tuning_name();
        append_u32(bytes, static_cast<uint32_t>(tuning.size()));
        bytes.insert(bytes.end(), tuning.begin(), tuning.end());
    }
    return bytes;
}

bool restore_clap_state(Instrument& instrument, const unsigned char* bytes, size_t size)
{
    if (!bytes) return false;
    Reader read{bytes, size};
    const unsigned char* start = nullptr;
    uint32_t version = 0, state_size = 0;
    if (!read.take(sizeof magic, &start) || std::memcmp(start, magic, sizeof magic) != 0) return false;
    if (!read.u32(&version) || version != layout_version) return false;
    if (!read.u32(&state_size) || state_size != instrument.state_size()) return false;
    const unsigned char* state = nullptr;
    if (!read.take(state_size, &state)) return false;
    std::string tuning;
    if (instrument.has_voices()) {
        uint32_t length = 0;
        const unsigned char* name = nullptr;
        if (!read.u32(&length) || length > longest_tuning_name || !read.take(length, &name)) return false;
        tuning.assign(reinterpret_cast<const char*>(name), length);
        if (tuning.find('\0') != std::string::npos) return false;
    }
    // Leftover bytes mean another layout, so a longer input is refused as a shorter one is.
    if (read.left != 0) return false;

    std::vector<float> values(state_size / sizeof(float));
    // Copied because the state can start at an address not aligned for float.
    std::memcpy(values.data(), state, state_size);
    instrument.restore_state(values.data());
    // The file of that name, whatever number it has here; without it the
    // stored number selects.
    if (!tuning.empty()) instrument.select_tuning_named(tuning);
    return true;
}

/*
 * Hashes the name four bytes at a time, mixes in the leftover bytes, then scrambles the result.
 */
#include "plugin_id.h"

#include <cstring>

int32_t plugin_unique_id(const char* name)
{
    constexpr uint32_t m = 0x5bd1e995u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    size_t left = std::strlen(name);
    uint32_t h = 4711u ^ static_cast<uint32_t>(left);
    for (; left >= 4; left -= 4, bytes += 4) {
        // Built low byte first by shifts, so the identifier doesn't depend on byte order or
        // alignment.
        uint32_t k = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
    }
    // "mydsp" leaves one byte, 'p', after the loop has taken "myds".
    switch (left) {
    case 3: h ^= static_cast<uint32_t>(bytes[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint32_t>(bytes[1]) << 8; [[fallthrough]];
    case 1:
        h ^= bytes[0];
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return static_cast<int32_t>(h & 0x7fffffffu);
}

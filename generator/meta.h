#pragma once

#include <cstring>
#include <map>

// Orders keys as texts, byte by byte, case-sensitively.
struct TextLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The metadata record a generator describes itself into: key -> value.
// Texts are the generator's static texts and are not copied.
struct Meta : std::map<const char*, const char*, TextLess> {
    // The last declaration of a key wins.
    void declare(const char* key, const char* value) { (*this)[key] = value; }
};

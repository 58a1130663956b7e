#pragma once

#include <cstdint>

// The plug-in's unique identifier: 32-bit MurmurHash2 of the name's bytes
// with seed 4711, kept to 31 bits. "mydsp" gives 0x4b90bfe2.
int32_t plugin_unique_id(const char* name);

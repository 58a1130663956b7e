#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes as the whole content of the file at path (made, or
// emptied first); false when any of it could not be written.
bool write_whole_file(const std::string& path, const void* data, size_t size);

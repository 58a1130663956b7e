/*
 * Writes through one truncating binary stream and reads its status after close, so flush failures
 * count.
 */
#include "whole_file.h"

#include <fstream>

bool write_whole_file(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

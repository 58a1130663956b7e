// VST 2 program preset files (.fxp) read and checked; ProgramPreset and
// encode_preset are the interface's (vst_program_file.h).
#pragma once

#include <string>
#include <vector>

#include "vst_program_file.h"

// Throws HostError naming the path when bytes are not a program preset.
ProgramPreset decode_preset(const std::vector<unsigned char>& bytes, const std::string& path);

ProgramPreset read_preset_file(const std::string& path);

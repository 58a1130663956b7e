// Parameter changes over time beyond single --at options: automation files
// and ramps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setting.h"

// Every change of an automation file: lines of TIME NAME VALUE (the name may
// hold blanks: the first word is the time, the last the value); '#' starts a
// comment. Throws HostError naming the file and line of a malformed one.
std::vector<TimedSetting> read_automation_file(const std::string& path);

// A ramp as steps: its first value at its start, then one at every block
// boundary after it, counted from the start, and its last value at its end.
std::vector<TimedSetting> ramp_steps(const RampSetting& ramp, int sample_rate, int block_size);

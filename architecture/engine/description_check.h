#pragma once

#include <string>
#include <vector>

class dsp;

// Largest number of audio inputs, and of outputs, a plug-in carries.
constexpr int max_audio_channels = 128;

// What in a generator's description the plug-in formats cannot carry, one
// line per problem, "Name: control "Label": problem" (Name from the
// generator's "name"). Empty when a plug-in can be built from it. Reads only
// the generator's metadata, channel counts and rates, and controls, so that
// it runs before an engine exists; the generator needs no sample rate.
std::vector<std::string> description_problems(dsp& generator);

#pragma once

// Voices rendered side by side: the chain of up to four voices (eight where
// the processor has AVX2 and the lane replicas follow this machine's
// library) in the lanes of one vector, one voice a lane, each lane exactly
// its own voice's compute; where the processor has twice the width (AVX2
// for four, AVX-512 for eight), both channels of every voice in one vector.
// The control pass and the coefficient batches run per voice, as they do
// for one voice, with the voice's own caches; the recurrences, which tie a
// frame to the one before, run in lanes.

#include "mydsp.h"

namespace voice_group {

// The widest group of any machine.
constexpr int most = 8;

// How many voices of g's kind one render takes: 4, or 8.
int width(const mydsp& g);

// count frames of `size` voices (1 <= size <= width(*voices[0])), all at the
// first one's rate and with its lane_math, whose blocks run the whole chain
// (none of mydsp's quiet blocks), into left[k] and right[k]: the outputs and
// states that passes::render gives each.
void render(mydsp* const* voices, int size, int count, float* const* left, float* const* right);

// The same for voices in a turning rest that holds (rest.h), as
// rest::render gives each.
void render_turning(mydsp* const* voices, int size, int count, float* const* left, float* const* right);

}  // namespace voice_group

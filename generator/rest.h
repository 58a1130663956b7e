#pragma once

// The generator's quiet states, in which compute has little or nothing to
// do and still gives exactly what the whole chain gives:
// - a still rest: nothing changes and the output is zero (a voice that has
//   not sounded, once its smoothers have settled);
// - a turning rest: the carrier turns without reaching anything, and the
//   equaliser and compressor run on a constant input (a released voice whose
//   envelope is exactly zero, its filters at fixed points);
// - silent settling: every signal history is +0 and stays +0 whatever the
//   coefficients of the block's smoothed controls, so only the controls move
//   (a voice that has not sounded since it was cleared).
// All of them assume the control cells keep their bits through the block.

#include "mydsp.h"

namespace rest {

// A generator that is not sounding looks for a rest at most once in this
// many frames: one frame of work on a copy.
constexpr int32_t check_interval = 1024;

// mydsp_caches::rest::reached
enum kind : int32_t { none = 0, still = 1, turning = 2 };

// Flush-to-zero, denormals-are-zero and the rounding mode: what else
// decides the arithmetic's results. Reading it costs more than the rest of
// a check: a caller checking many generators reads it once.
uint32_t float_mode();

// Whether the rest found last still holds: the same control bits and
// floating-point mode (as float_mode() reads it) as when it was found.
bool holds_as_found(const mydsp& g, uint32_t mode);

// The same for g at any rest or none; at none, decided without a call or a
// look at the mode.
inline bool holds(const mydsp& g)
{
    return g.rest.reached != none && holds_as_found(g, float_mode());
}

// In a rest that holds: count frames of it, outputs included.
void render(mydsp& g, int count, float* left, float* right);

// After a block rendered in full, whose last frame was (left, right): looks
// for a rest by rendering one more frame on a copy.
void look_for(mydsp& g, float left, float right);

// Whether the block's frames are silent settling from the state as it is.
bool silent_settling(const mydsp& g);

}  // namespace rest

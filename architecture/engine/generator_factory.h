#pragma once

class dsp;

// A new instance of the generator class this layer is built with: every field
// zero, not yet initialised with a sample rate. The caller owns it.
dsp* make_generator();

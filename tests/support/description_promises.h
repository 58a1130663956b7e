#pragma once

#include <string>
#include <vector>

class Instrument;

// What the build-time check of a generator's description promises about the
// plug-in built from a description it accepts, checked on the instrument of
// the generator a binary is bound to.

// What the kit's describer refuses about the bound generator's description:
// the check's lines, then a version LV2 cannot carry. Empty: it builds.
std::vector<std::string> build_refusals();

// The promises a plug-in built from an accepted description breaks, a line
// each; empty when it keeps them all:
// - every parameter symbol is a C identifier of its own and none a port's,
//   every name tells its parameter apart;
// - every input's initial value lies in its range;
// - the bundle's Turtle files read without an error in serd's strict mode,
//   every port symbol unique and every text read back as written, and every
//   port's default lies in its range;
// - every value the normalised mapping a VST host uses gives lies in the
//   control's range;
// - each stepped control reaches the values of its grid (the first and last
//   64 and those around zero) through that mapping;
// - a block with a note renders finite samples.
// The instrument's control values are changed on the way.
std::vector<std::string> broken_promises(Instrument& instrument);

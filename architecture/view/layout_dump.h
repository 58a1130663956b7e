#pragma once

#include <string>

#include "placed_layout.h"

// A placed layout as text, one line per item, indented by its groups: what
// a reference file of a known description holds, so that a change of the
// layout shows as a change of lines.
std::string layout_dump(const PlacedLayout& layout, const Instrument& instrument);

#pragma once

#include <cairo.h>

#include "instrument.h"
#include "placed_layout.h"
#include "view_state.h"

// Draws the window onto any cairo surface: groups with their labels, the
// selected page of each tab group, every control with its value as the
// instrument displays it (and its unit), and the tooltip of the item under
// the pointer, kept inside the window. Values are read at the call.
// [main-thread] with the view's surface
void paint_view(cairo_t* cr, const PlacedLayout& layout, const ViewState& state, const Instrument& instrument);

// The text of a parameter's value as the window shows it: its display and
// unit.
std::string value_text(const Instrument& instrument, int parameter);
// The text of the i-th named value of a stepped parameter.
std::string named_value_text(const Instrument& instrument, int parameter, int i);

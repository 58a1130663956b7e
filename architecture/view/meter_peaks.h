#pragma once

#include <vector>

#include "instrument.h"
#include "placed_layout.h"
#include "view_state.h"

// How long a meter holds its peak, in seconds.
constexpr double meter_peak_hold_seconds = 1.5;

// A meter's value as a fraction 0 .. 1 of its range.
double meter_fraction(const Instrument& instrument, int parameter);

// [main-thread] at idle: each meter's held peak after its value now, at
// `now` seconds of a steady clock: a higher value is held from now on, a
// held peak older than meter_peak_hold_seconds falls to the value. Answers
// the items whose held peak moved.
std::vector<int> hold_meter_peaks(const PlacedLayout& layout, ViewState& state, const Instrument& instrument, double now);

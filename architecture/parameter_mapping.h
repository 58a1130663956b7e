#pragma once

#include "collector.h"

// Conversions between the host's views of a control parameter and the
// control's own units.

// The value a normalised host value x (0 .. 1, not clamped) stands for:
// quantised to whole steps from min, and snapped to 0 within one step of it
// or when tiny against the range.
float control_value_from_normalised(const ui_elem_record_t& e, float x);

// The normalised value 0 .. 1 of value; 0 for an empty range.
float normalised_from_control_value(const ui_elem_record_t& e, float value);

// The value typed as text (a decimal number) stands for: quantised to whole
// steps from min and clamped to the range. False for a value that is not
// finite.
bool control_value_from_text(const ui_elem_record_t& e, const char* text, float* value);

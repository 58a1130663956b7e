#pragma once

// Conversions between the host's views of a control parameter and the
// control's own units.

// A control's declared range and step, in its own units.
struct ControlRange {
    float min;
    float max;
    float step;
};

// The value a normalised host value x (0 .. 1, not clamped) stands for:
// quantised to whole steps from min, and snapped to 0 within one step of it
// or when tiny against the range.
float control_value_from_normalised(const ControlRange& e, float x);

// The normalised value 0 .. 1 of value; 0 for an empty range.
float normalised_from_control_value(const ControlRange& e, float value);

// The value typed as text (a decimal number) stands for: quantised to whole
// steps from min and clamped to the range. False for a value that is not
// finite.
bool control_value_from_text(const ControlRange& e, const char* text, float* value);

// The same for a value already read as a number.
bool control_value_from_typed(const ControlRange& e, double typed, float* value);

/*
 * Maps a control between its own units and the host's normalised or typed numbers. Both ways into
 * control units count whole steps from min in quantise; only typed values are then clamped to the
 * range.
 */
#include "parameter_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// e (an offset from min in the control's units) on the grid of whole steps,
// rounded half away from zero.
double quantise(double e, float step)
{
    if (step == 0.0f) return e;
    double q = e / step;
    // With step 0.25, an offset of 0.375 gives 1.5, then 2.0, and so 0.5.
    q = e * step >= 0 ? q + 0.5 : q - 0.5;
    return step * std::trunc(q);
}

}  // namespace

float control_value_from_normalised(const ControlRange& e, float x)
{
    double d = e.min;
    if (e.min != e.max) d = e.min + quantise(static_cast<double>((e.max - e.min) * x), e.step);
    float v = static_cast<float>(d);
    const float relative = std::fabs(v) / std::fabs(e.max - e.min);
    if (std::fabs(v) < std::fabs(e.step) || !(relative >= 1e-5f)) v = 0.0f;
    return v;
}

float normalised_from_control_value(const ControlRange& e, float value)
{
    if (e.min == e.max || std::isnan(e.min) || std::isnan(e.max)) return 0.0f;
    return std::clamp((value - e.min) / (e.max - e.min), 0.0f, 1.0f);
}

bool control_value_from_text(const ControlRange& e, const char* text, float* value)
{
    return control_value_from_typed(e, std::atof(text), value);
}

bool control_value_from_typed(const ControlRange& e, double typed, float* value)
{
    if (!std::isfinite(typed)) return false;
    double d = e.min;
    if (e.min != e.max) d = e.min + quantise(typed - e.min, e.step);
    // Rounding can pass the end: in 0 .. 1 with step 0.625, a typed 1 quantises to 1.25 and comes
    // back to 1.
    d = std::clamp(d, static_cast<double>(std::min(e.min, e.max)), static_cast<double>(std::max(e.min, e.max)));
    *value = static_cast<float>(d);
    return std::isfinite(*value);
}

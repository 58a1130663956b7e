/*
 * Maps a parameter's value to a fraction of its range and keeps a recent peak of it for each
 * meter. Peaks and their times live in ViewState under the item's index in the layout, so both
 * must reach as far as the last meter. No timer runs here: a peak falls only when a call brings a
 * late enough time.
 */
#include "meter_peaks.h"

#include <algorithm>
#include <cmath>

double meter_fraction(const Instrument& instrument, int parameter)
{
    const ParameterInfo& info = instrument.parameter(parameter);
    const double range = static_cast<double>(info.max) - static_cast<double>(info.min);
    const double value = instrument.value(parameter);
    // The negated test also catches a NaN range, so the division below has a positive divisor.
    if (!(range > 0) || !std::isfinite(value)) return 0;
    return std::clamp((value - info.min) / range, 0.0, 1.0);
}

std::vector<int> hold_meter_peaks(const PlacedLayout& layout, ViewState& state, const Instrument& instrument, double now)
{
    std::vector<int> moved;
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const PlacedItem& item = layout.items[i];
        if (item.kind != PlacedKind::control ||
            (item.widget != ControlWidget::vertical_meter && item.widget != ControlWidget::horizontal_meter))
            continue;
        const double fraction = meter_fraction(instrument, item.parameter);
        double& held = state.held_peaks[i];
        double& since = state.held_since[i];
        const double before = held;
        // An equal value renews the time too. A peak of 0.9 last reached at 10 s, with the value
        // now 0.4, drops to 0.4 at the first call after 11.5 s.
        if (fraction >= held) {
            held = fraction;
            since = now;
        } else if (now - since > meter_peak_hold_seconds) {
            held = fraction;
            since = now;
        }
        if (held != before) moved.push_back(static_cast<int>(i));
    }
    return moved;
}

/*
 * Turns presses, drags, releases and wheel steps into parameter changes, tab selections and hover
 * state. press finds the item under the pointer and either finishes an edit at once or opens a
 * gesture and keeps the item's index in dragged; motion then follows that item and release closes
 * the gesture. While dragged is set, further presses and wheel steps are ignored, so gestures do
 * not overlap. The index refers to layout.items, whose order must therefore stay the same while a
 * gesture runs.
 */
#include "view_interaction.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplied by the layout's scale in drag_length, so at scale 2 the full range takes 400 pixels.
constexpr double knob_drag_pixels = 200;  // a full range, at scale 1
constexpr double fine_factor = 10;

bool is_dragged_widget(ControlWidget widget)
{
    switch (widget) {
        case ControlWidget::knob:
        case ControlWidget::number_entry:
        case ControlWidget::vertical_slider:
        case ControlWidget::horizontal_slider: return true;
        default: return false;
    }
}

// The step a wheel notch moves: the control's own, or a hundredth of the
// range (a thousandth with Shift) for a continuous one.
double wheel_step(const ParameterInfo& info, unsigned modifiers)
{
    // Shift has no effect on a stepped control, which cannot move by less than its step.
    if (info.step > 0.0f) return info.step;
    const double range = static_cast<double>(info.max) - static_cast<double>(info.min);
    return (modifiers & ViewInteraction::shift) ? range / 1000.0 : range / 100.0;
}

}  // namespace

int ViewInteraction::item_at(double x, double y) const
{
    // The innermost item wins: later items lie inside earlier groups.
    for (size_t i = layout.items.size(); i-- > 0;) {
        const PlacedItem& item = layout.items[i];
        // Boxes never count as hits, and a tab group counts only on its strip, so empty space on a
        // page gives -1.
        if (item.kind == PlacedKind::box || !state.shown(item)) continue;
        const Rect& area = item.kind == PlacedKind::tabs ? item.active : item.rect;
        if (area.contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

// Compares what the instrument reports before and after, so a value that it rounds back to the old
// one sends no edit. Callers open the gesture first, as the sink expects values between begin and
// end.
void ViewInteraction::set_value(int parameter, double value)
{
    const float before = instrument.normalised(parameter);
    instrument.set_value(parameter, value);
    const float after = instrument.normalised(parameter);
    if (after != before) sink.edit(parameter, after);
}

void ViewInteraction::single_edit(int parameter, double value)
{
    sink.begin_edit(parameter);
    set_value(parameter, value);
    sink.end_edit(parameter);
}

// Pixels for the full range: a slider uses its own track, so the handle keeps up with the pointer,
// and other widgets a fixed distance.
double ViewInteraction::drag_length(const PlacedItem& item) const
{
    if (item.widget == ControlWidget::vertical_slider) return item.active.height;
    if (item.widget == ControlWidget::horizontal_slider) return item.active.width;
    return knob_drag_pixels * layout.scale;
}

double ViewInteraction::along(const PlacedItem& item, double x, double y)
{
    // Window y grows downwards, so its sign is turned to make an upward drag raise the value.
    return item.widget == ControlWidget::horizontal_slider ? x : -y;
}

bool ViewInteraction::press(double x, double y, unsigned modifiers, bool double_click)
{
    if (dragged >= 0) return false;  // a second button during a gesture
    const int hit = item_at(x, y);
    if (hit < 0) return false;
    const PlacedItem& item = layout.items[static_cast<size_t>(hit)];
    if (item.kind == PlacedKind::tabs) {
        for (size_t page = 0; page < item.tabs.size(); ++page) {
            if (!item.tabs[page].contains(x, y)) continue;
            int& selected = state.pages[static_cast<size_t>(item.tab_group)];
            const bool changed = selected != static_cast<int>(page);
            selected = static_cast<int>(page);
            return changed;
        }
        // Reached when the click falls on the strip beyond the last tab.
        return false;
    }
    const int p = item.parameter;
    const ParameterInfo& info = instrument.parameter(p);
    // Meters and other outputs are shown but not edited.
    if (info.output) return false;
    const double value = instrument.value(p);
    switch (item.widget) {
        case ControlWidget::check_button:
            // Halfway or above counts as on: for 0 .. 1 a value of 0.5 goes to 0 and 0.4 goes to
            // 1.
            single_edit(p, value >= 0.5 * (static_cast<double>(info.min) + info.max) ? info.min : info.max);
            return false;
        case ControlWidget::button:
            // The gesture stays open while the button is held; release sets the minimum and ends
            // it.
            sink.begin_edit(p);
            set_value(p, info.max);
            dragged = hit;
            return false;
        case ControlWidget::menu: {
            const double next = value + info.step;
            // The half step of tolerance keeps rounding from skipping the last value. For 0 .. 3
            // in steps of 1, going on from 2 gives 3, and from 3 gives 4, which is past 3.5 and
            // wraps to 0.
            single_edit(p, next > static_cast<double>(info.max) + info.step * 0.5 ? info.min : next);
            return false;
        }
        case ControlWidget::radio: {
            // A click on the label above the row hits the item but chooses nothing; a row without
            // named values would divide by zero below.
            if (item.named_values <= 0 || !item.active.contains(x, y)) return false;
            const double width = item.active.width / item.named_values;
            // With three options over 168 pixels, a click 60 from the left is 60 / 56, option 1.
            // The clamp catches rounding at the right edge.
            const int option = std::clamp(static_cast<int>((x - item.active.x) / width), 0, item.named_values - 1);
            single_edit(p, static_cast<double>(info.min) + option * static_cast<double>(info.step));
            return false;
        }
        default: break;
    }
    if (!is_dragged_widget(item.widget)) return false;
    if (double_click) {
        single_edit(p, info.init);
        return false;
    }
    sink.begin_edit(p);
    dragged = hit;
    // The drag is measured from this point and value, not from the last event, so small moves do
    // not add up rounding errors from stepped parameters.
    anchor = along(item, x, y);
    anchor_value = value;
    drag_modifiers = modifiers;
    return false;
}

bool ViewInteraction::motion(double x, double y, unsigned modifiers)
{
    state.pointer_x = x;
    state.pointer_y = y;
    if (dragged < 0) {
        const int over = item_at(x, y);
        // Moving between items without tooltips changes nothing on screen, so it asks for no
        // redraw even though hovered is updated.
        const bool tooltip_changed = over != state.hovered &&
                                     ((over >= 0 && !layout.items[static_cast<size_t>(over)].tooltip.empty()) ||
                                      (state.hovered >= 0 && !layout.items[static_cast<size_t>(state.hovered)].tooltip.empty()));
        state.hovered = over;
        return tooltip_changed;
    }
    const PlacedItem& item = layout.items[static_cast<size_t>(dragged)];
    if (item.widget == ControlWidget::button) return false;
    const int p = item.parameter;
    const ParameterInfo& info = instrument.parameter(p);
    const double position = along(item, x, y);
    // Shift pressed or let go mid-drag: the value goes on from where it is.
    if ((modifiers & shift) != (drag_modifiers & shift)) {
        // Without a new anchor the whole distance dragged so far would be divided by the other
        // factor and the value would jump.
        anchor = position;
        anchor_value = instrument.value(p);
        drag_modifiers = modifiers;
    }
    const double range = static_cast<double>(info.max) - static_cast<double>(info.min);
    // On a knob at scale 1, 50 pixels up is 50 / 200, a quarter of the range, or a fortieth with
    // Shift.
    const double fraction = (position - anchor) / drag_length(item) / ((modifiers & shift) ? fine_factor : 1.0);
    const double target = std::clamp(anchor_value + fraction * range, static_cast<double>(info.min),
                                     static_cast<double>(info.max));
    set_value(p, target);
    return false;
}

bool ViewInteraction::release(double, double)
{
    if (dragged < 0) return false;
    const PlacedItem& item = layout.items[static_cast<size_t>(dragged)];
    // The button goes back before end_edit, so that its return belongs to the same gesture as the
    // press.
    if (item.widget == ControlWidget::button) set_value(item.parameter, instrument.parameter(item.parameter).min);
    sink.end_edit(item.parameter);
    dragged = -1;
    return false;
}

bool ViewInteraction::wheel(double x, double y, int steps, unsigned modifiers)
{
    if (dragged >= 0 || steps == 0) return false;
    const int hit = item_at(x, y);
    if (hit < 0) return false;
    const PlacedItem& item = layout.items[static_cast<size_t>(hit)];
    if (item.kind != PlacedKind::control) return false;
    const ParameterInfo& info = instrument.parameter(item.parameter);
    // Menus and radio rows do take the wheel, but stop at the ends of their range where a click on
    // a menu wraps round.
    if (info.output || item.widget == ControlWidget::button || item.widget == ControlWidget::check_button) return false;
    // For a continuous 0 .. 1 control three notches up add 0.03, sent as one gesture.
    const double target = std::clamp(instrument.value(item.parameter) + steps * wheel_step(info, modifiers),
                                     static_cast<double>(info.min), static_cast<double>(info.max));
    single_edit(item.parameter, target);
    return false;
}

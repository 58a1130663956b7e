/*
 * Draws a placed layout with cairo: first the shown items in order, then the tab labels, then the
 * tooltip, so what comes later lies on top. Rectangles come from the layout already scaled; only
 * details such as line widths, font sizes and small offsets are multiplied by the scale here.
 * Values are read from the instrument during painting, and the selected pages, held peaks and
 * hovered item from ViewState, which is not changed. That state must fit the layout, since peaks
 * are looked up by item index and pages by tab group number.
 */
#include "view_painter.h"

#include "meter_peaks.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Channels run from 0 to 1, as cairo takes them.
struct Colour {
    double r, g, b;
};
constexpr Colour background{0.16, 0.17, 0.19};
constexpr Colour panel{0.21, 0.22, 0.25};
constexpr Colour frame{0.33, 0.35, 0.39};
constexpr Colour text{0.88, 0.89, 0.91};
constexpr Colour dim_text{0.62, 0.64, 0.68};
constexpr Colour accent{0.95, 0.58, 0.22};
constexpr Colour meter{0.36, 0.80, 0.46};
constexpr Colour tooltip_fill{0.97, 0.95, 0.80};
constexpr Colour tooltip_text{0.10, 0.10, 0.10};

void set(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void fill_rect(cairo_t* cr, const Rect& r, Colour c)
{
    set(cr, c);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
}

void stroke_rect(cairo_t* cr, const Rect& r, Colour c, double line)
{
    set(cr, c);
    // cairo centres a line on its path, so the path is moved in by half the line's width to keep
    // the frame within r and off its neighbours.
    cairo_set_line_width(cr, line);
    cairo_rectangle(cr, r.x + line / 2, r.y + line / 2, r.width - line, r.height - line);
    cairo_stroke(cr);
}

enum class Align { left, centre };

// Text within r, vertically centred, clipped to it.
void draw_text(cairo_t* cr, const std::string& s, const Rect& r, Colour c, double scale, Align align = Align::centre)
{
    // An empty rectangle, as for a control without value text, draws nothing.
    if (s.empty() || r.width <= 0) return;
    // The saved state is what takes the clip away again at the end; without it later drawing would
    // stay confined to r.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_font_size(cr, 11 * scale);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    // Centred text too wide for r starts 2 units inside the left edge and loses its end. At scale
    // 1 in a width of 60, text of 40 starts at 10 and text of 70 at 2.
    const double x = align == Align::centre ? r.x + std::max((r.width - extents.x_advance) / 2, 2 * scale) : r.x + 3 * scale;
    // cairo places text by its baseline and y_bearing is negative for ink above it. In a height of
    // 16, ink 8 high that sits on the baseline puts it at 8 + 8 - 4 = 12, with 4 free on both
    // sides.
    const double y = r.y + r.height / 2 - extents.y_bearing - extents.height / 2;
    set(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

// Draws one control from its parameter's present value. held_peak is a fraction like f and matters
// only to the two meters.
void paint_control(cairo_t* cr, const PlacedItem& item, double held_peak, const Instrument& instrument, double scale)
{
    const int p = item.parameter;
    const Rect& a = item.active;
    // The same 16 as label_height in the placing code, here scaled; a change of one needs the
    // other.
    const Rect label{item.rect.x, item.rect.y, item.rect.width, 16 * scale};
    const double f = meter_fraction(instrument, p);
    switch (item.widget) {
        case ControlWidget::knob: {
            draw_text(cr, item.label, label, dim_text, scale);
            // The radius leaves 3 units to the edge, so the 4 wide arc, which reaches 2 beyond it,
            // stays within the square.
            const double cx = a.x + a.width / 2, cy = a.y + a.height / 2, radius = a.width / 2 - 3 * scale;
            // cairo's angles grow clockwise as y points down: the arc starts at 135 degrees, lower
            // left, and sweeps 270 to the lower right. Half the range lands on 270 degrees,
            // straight up.
            const double start = 0.75 * M_PI, sweep = 1.5 * M_PI;
            cairo_set_line_width(cr, 4 * scale);
            set(cr, frame);
            cairo_arc(cr, cx, cy, radius, start, start + sweep);
            cairo_stroke(cr);
            set(cr, accent);
            cairo_arc(cr, cx, cy, radius, start, start + sweep * f);
            cairo_stroke(cr);
            set(cr, text);
            cairo_set_line_width(cr, 2 * scale);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + radius * 0.7 * std::cos(start + sweep * f), cy + radius * 0.7 * std::sin(start + sweep * f));
            cairo_stroke(cr);
            draw_text(cr, value_text(instrument, p), item.value_text, text, scale);
            break;
        }
        case ControlWidget::vertical_slider:
        case ControlWidget::vertical_meter: {
            draw_text(cr, item.label, label, dim_text, scale);
            fill_rect(cr, a, frame);
            // Filled from the bottom: a quarter of the range on a track 112 high covers the lowest
            // 28.
            const double filled = a.height * f;
            fill_rect(cr, Rect{a.x, a.bottom() - filled, a.width, filled},
                      item.widget == ControlWidget::vertical_meter ? meter : accent);
            // A slider gets a handle 3 units wider than the track on each side; a meter gets a
            // thin line at its peak, and only while the value lies below it.
            if (item.widget == ControlWidget::vertical_slider)
                fill_rect(cr, Rect{a.x - 3 * scale, a.bottom() - filled - 2 * scale, a.width + 6 * scale, 4 * scale}, text);
            else if (held_peak > f)
                fill_rect(cr, Rect{a.x, a.bottom() - a.height * held_peak, a.width, 2 * scale}, text);
            draw_text(cr, value_text(instrument, p), item.value_text, text, scale);
            break;
        }
        case ControlWidget::horizontal_slider:
        case ControlWidget::horizontal_meter: {
            draw_text(cr, item.label, label, dim_text, scale, Align::left);
            fill_rect(cr, a, frame);
            // The same drawing turned on its side, filled from the left; the peak line ends at the
            // peak, so at full range it is still on the track.
            const double filled = a.width * f;
            fill_rect(cr, Rect{a.x, a.y, filled, a.height},
                      item.widget == ControlWidget::horizontal_meter ? meter : accent);
            if (item.widget == ControlWidget::horizontal_slider)
                fill_rect(cr, Rect{a.x + filled - 2 * scale, a.y - 3 * scale, 4 * scale, a.height + 6 * scale}, text);
            else if (held_peak > f)
                fill_rect(cr, Rect{a.x + a.width * held_peak - 2 * scale, a.y, 2 * scale, a.height}, text);
            draw_text(cr, value_text(instrument, p), item.value_text, text, scale, Align::left);
            break;
        }
        case ControlWidget::number_entry:
        case ControlWidget::menu:
            draw_text(cr, item.label, label, dim_text, scale, Align::left);
            fill_rect(cr, a, background);
            stroke_rect(cr, a, frame, 1 * scale);
            draw_text(cr, value_text(instrument, p), a, text, scale);
            if (item.widget == ControlWidget::menu) {
                set(cr, dim_text);
                // A triangle pointing down, 8 wide and 5 high, that ends 6 units before the right
                // edge. In a field 22 high it spans 9 to 14.
                cairo_move_to(cr, a.right() - 14 * scale, a.y + 9 * scale);
                cairo_rel_line_to(cr, 8 * scale, 0);
                cairo_rel_line_to(cr, -4 * scale, 5 * scale);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            break;
        case ControlWidget::radio: {
            draw_text(cr, item.label, label, dim_text, scale, Align::left);
            const ParameterInfo& info = instrument.parameter(p);
            // The lower limit of 1 avoids a division by zero when there are no named values; the
            // loop then draws nothing.
            const double width = a.width / std::max(item.named_values, 1);
            for (int i = 0; i < item.named_values; ++i) {
                const Rect option{a.x + width * i, a.y, width, a.height};
                const double value = static_cast<double>(info.min) + i * static_cast<double>(info.step);
                // Within half a step counts as chosen, so a float that is slightly off still marks
                // its option: with steps of 1 from 0, 2.2 selects option 2.
                const bool selected = std::fabs(instrument.value(p) - value) < info.step * 0.5;
                fill_rect(cr, option, selected ? accent : background);
                stroke_rect(cr, option, frame, 1 * scale);
                draw_text(cr, named_value_text(instrument, p, i), option, selected ? background : text, scale);
            }
            break;
        }
        case ControlWidget::button: {
            // Halfway up the range or more shows as pressed, which follows the parameter and not
            // the pointer, so a change from elsewhere shows too.
            const bool down = f >= 0.5;
            fill_rect(cr, a, down ? accent : panel);
            stroke_rect(cr, a, frame, 1 * scale);
            draw_text(cr, item.label, a, down ? background : text, scale);
            break;
        }
        case ControlWidget::check_button: {
            // The box is 14 square and centred in height, 5 from the top of a row 24 high; the
            // label gets what is left to its right.
            const Rect box{a.x + 3 * scale, a.y + (a.height - 14 * scale) / 2, 14 * scale, 14 * scale};
            fill_rect(cr, box, f >= 0.5 ? accent : background);
            stroke_rect(cr, box, frame, 1 * scale);
            draw_text(cr, item.label, Rect{box.right() + 4 * scale, a.y, a.right() - box.right() - 4 * scale, a.height},
                      text, scale, Align::left);
            break;
        }
    }
}

void paint_group(cairo_t* cr, const PlacedItem& item, const ViewState& state, double scale)
{
    // The root has no frame of its own, since paint_view has already filled the window.
    if (item.depth > 0) {
        // Alternating fills set a nested group off from the one around it.
        fill_rect(cr, item.rect, item.depth % 2 ? panel : background);
        stroke_rect(cr, item.rect, frame, 1 * scale);
    }
    if (!item.label.empty())
        draw_text(cr, item.label, Rect{item.rect.x + 4 * scale, item.rect.y + 4 * scale, item.rect.width - 8 * scale, 16 * scale},
                  text, scale, Align::left);
    if (item.kind != PlacedKind::tabs) return;
    const int selected = state.pages[static_cast<size_t>(item.tab_group)];
    // Only the tabs' fills and frames are drawn here; paint_view adds their labels once the pages
    // are painted.
    for (size_t i = 0; i < item.tabs.size(); ++i) {
        const bool on = static_cast<int>(i) == selected;
        fill_rect(cr, item.tabs[i], on ? accent : panel);
        stroke_rect(cr, item.tabs[i], frame, 1 * scale);
    }
}

// Shows the hovered item's tooltip at the pointer position that motion stored. The index must
// belong to this layout.
void paint_tooltip(cairo_t* cr, const PlacedLayout& layout, const ViewState& state)
{
    if (state.hovered < 0) return;
    const PlacedItem& item = layout.items[static_cast<size_t>(state.hovered)];
    if (item.tooltip.empty()) return;
    const double scale = layout.scale;
    cairo_set_font_size(cr, 11 * scale);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, item.tooltip.c_str(), &extents);
    // Text longer than the window is wide gets a box of the window's width, and draw_text clips
    // the rest.
    const double width = std::min(extents.x_advance + 10 * scale, layout.size.width);
    const double height = 20 * scale;
    // Below and right of the pointer, moved back inside the window.
    const double x = std::clamp(state.pointer_x + 12 * scale, 0.0, std::max(layout.size.width - width, 0.0));
    // In a window 300 high at scale 1, a pointer at 290 asks for 306 and gets 280. The upper limit
    // is kept at 0 or more because clamp needs its limits in order.
    const double y = std::clamp(state.pointer_y + 16 * scale, 0.0, std::max(layout.size.height - height, 0.0));
    const Rect box{x, y, width, height};
    fill_rect(cr, box, tooltip_fill);
    stroke_rect(cr, box, frame, 1 * scale);
    draw_text(cr, item.tooltip, box, tooltip_text, scale, Align::left);
}

}  // namespace

// The instrument writes the number into a buffer of fixed size, and the unit follows after a space
// if there is one.
std::string value_text(const Instrument& instrument, int parameter)
{
    char shown[64];
    instrument.display(parameter, shown, sizeof shown);
    const std::string& unit = instrument.parameter(parameter).unit;
    return unit.empty() ? std::string(shown) : std::string(shown) + " " + unit;
}

// Text of the i-th step counted from the minimum: the label of a scale point if one lies within
// half a step of it, otherwise the value as the instrument displays it. The parameter's current
// value plays no part.
std::string named_value_text(const Instrument& instrument, int parameter, int i)
{
    const ParameterInfo& info = instrument.parameter(parameter);
    const double value = static_cast<double>(info.min) + i * static_cast<double>(info.step);
    // Compared with a tolerance because min + i * step seldom equals the stored float exactly; the
    // first point that fits is used.
    for (const ScalePoint& point : info.scale_points)
        if (std::fabs(static_cast<double>(point.value) - value) < info.step * 0.5) return point.label;
    char shown[64];
    instrument.display_value(parameter, value, shown, sizeof shown);
    return info.unit.empty() ? std::string(shown) : std::string(shown) + " " + info.unit;
}

void paint_view(cairo_t* cr, const PlacedLayout& layout, const ViewState& state, const Instrument& instrument)
{
    // Font, colour and line settings made below are undone by the matching restore, so the
    // caller's context comes back as it was.
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    fill_rect(cr, Rect{0, 0, layout.size.width, layout.size.height}, background);
    // Groups precede their contents in the list, so a group's fill goes under its controls; the
    // index is needed to find the item's held peak.
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const PlacedItem& item = layout.items[i];
        if (!state.shown(item)) continue;
        if (item.kind == PlacedKind::control) paint_control(cr, item, state.held_peaks[i], instrument, layout.scale);
        else paint_group(cr, item, state, layout.scale);
    }
    // The tab labels after the pages' frames, which share their edge.
    for (const PlacedItem& item : layout.items) {
        // A nested tab group on a page that is not selected is skipped here too, or its labels
        // would appear over the visible page.
        if (item.kind != PlacedKind::tabs || !state.shown(item)) continue;
        const int selected = state.pages[static_cast<size_t>(item.tab_group)];
        for (size_t i = 0; i < item.tabs.size(); ++i)
            draw_text(cr, item.tab_labels[i], item.tabs[i], static_cast<int>(i) == selected ? background : text,
                      layout.scale);
    }
    // Last of all, so that no control covers it.
    paint_tooltip(cr, layout, state);
    cairo_restore(cr);
}

/*
 * Writes the window size and then the placed items in their stored order, which puts a group
 * before its contents, so the indentation reads as a tree. Widgets and groups get fixed words, a
 * control's parameter is given by its symbol, and coordinates are rounded to whole pixels.
 * Optional parts follow the rectangle and are left out when they have nothing to show. No current
 * parameter value is read, so the same layout and symbols give the same text.
 */
#include "layout_dump.h"

#include <cmath>
#include <cstdio>

namespace {

const char* widget_name(ControlWidget widget)
{
    switch (widget) {
        case ControlWidget::vertical_slider: return "vertical-slider";
        case ControlWidget::horizontal_slider: return "horizontal-slider";
        case ControlWidget::knob: return "knob";
        case ControlWidget::number_entry: return "number-entry";
        case ControlWidget::menu: return "menu";
        case ControlWidget::radio: return "radio";
        case ControlWidget::button: return "button";
        case ControlWidget::check_button: return "check-button";
        case ControlWidget::vertical_meter: return "vertical-meter";
        case ControlWidget::horizontal_meter: return "horizontal-meter";
    }
    return "?";
}

const char* group_name(GroupKind group)
{
    switch (group) {
        case GroupKind::vertical: return "vertical";
        case GroupKind::horizontal: return "horizontal";
        case GroupKind::tabs: return "tabs";
    }
    return "?";
}

std::string rect_text(const Rect& r)
{
    char text[96];
    // lround takes halves away from zero: a tab 90 wide at scale 1.25 is 112.5 and prints as 113.
    std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", std::lround(r.x), std::lround(r.y), std::lround(r.width),
                  std::lround(r.height));
    return text;
}

}  // namespace

std::string layout_dump(const PlacedLayout& layout, const Instrument& instrument)
{
    std::string out = "window " + std::to_string(std::lround(layout.size.width)) + "x" +
                      std::to_string(std::lround(layout.size.height)) + "\n";
    for (const PlacedItem& item : layout.items) {
        out.append(static_cast<size_t>(item.depth) * 2, ' ');
        if (item.kind == PlacedKind::control) {
            out += std::string(widget_name(item.widget)) + " \"" + item.label + "\" " + rect_text(item.rect) +
                   " parameter " + instrument.parameter(item.parameter).symbol;
            if (item.named_values > 0) out += " values " + std::to_string(item.named_values);
        } else {
            out += std::string(group_name(item.group)) + " \"" + item.label + "\" " + rect_text(item.rect);
            for (const Rect& tab : item.tabs) out += " | " + rect_text(tab);
        }
        // An item on page 2 of tab group 0, and within that on page 0 of group 1, ends in "on 0:2
        // on 1:0".
        for (const auto& [group, page] : item.shown_on)
            out += " on " + std::to_string(group) + ":" + std::to_string(page);
        if (!item.tooltip.empty()) out += " tip \"" + item.tooltip + "\"";
        out += "\n";
    }
    return out;
}

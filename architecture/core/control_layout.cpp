// The window's layout from the generator's description: boxes and tab
// groups as it opens them, its controls as leaves, less the voice controls
// and what it hides ("hidden" = "1"), then "polyphony" and "tuning".
#include <cmath>
#include <cstring>

#include "engine.h"
#include "instrument.h"

namespace {

// False when the key is missing; a declared value must match exactly.
bool declares(const VSTPlugin& engine, int j, const char* key, const char* value)
{
    const char* declared = engine.element_meta(j, key);
    return declared && std::strcmp(declared, value) == 0;
}

bool is_stepped(const ui_elem_record_t& e)
{
    // Negated comparisons also turn away NaN, and the division below needs a step above zero.
    if (!(e.step > 0.0f) || !(e.max > e.min)) return false;
    // The small addition makes up for float steps: 0 to 1 by 0.1f divides to about 9.99999985,
    // which floor alone would make 9; here it gives 10, plus 1 for the starting value, 11.
    const double values = std::floor(static_cast<double>(e.max - e.min) / static_cast<double>(e.step) + 1e-6) + 1.0;
    return values <= max_named_values;
}

// Kinds that are buttons or meters win over any style. Menu and radio need a short enough list of
// steps, so a 0 to 100 slider in steps of 1, with 101 values, falls through to the slider its kind
// names.
ControlWidget widget_of(const VSTPlugin& engine, int j)
{
    const ui_elem_record_t& e = engine.element(j);
    switch (e.kind) {
        case ui_button: return ControlWidget::button;
        case ui_check_button: return ControlWidget::check_button;
        case ui_vertical_bargraph: return ControlWidget::vertical_meter;
        case ui_horizontal_bargraph: return ControlWidget::horizontal_meter;
        default: break;
    }
    if (declares(engine, j, "style", "knob")) return ControlWidget::knob;
    if (is_stepped(e) && declares(engine, j, "style", "menu")) return ControlWidget::menu;
    if (is_stepped(e) && declares(engine, j, "style", "radio")) return ControlWidget::radio;
    if (e.kind == ui_vertical_slider) return ControlWidget::vertical_slider;
    if (e.kind == ui_num_entry) return ControlWidget::number_entry;
    return ControlWidget::horizontal_slider;
}

GroupKind group_of(ui_elem_type_t kind)
{
    if (kind == ui_horizontal_box) return GroupKind::horizontal;
    if (kind == ui_tab_box) return GroupKind::tabs;
    return GroupKind::vertical;
}

}  // namespace

LayoutNode Instrument::layout() const
{
    LayoutNode root;
    root.is_group = true;
    // The groups open at this point, innermost last; a group's children
    // grow only while it is the innermost, so the pointers stay valid.
    std::vector<LayoutNode*> open{&root};
    int hidden_depth = 0;  // open groups since the outermost hidden one
    for (int j = 0; j < engine->element_count(); ++j) {
        const ui_elem_record_t& e = engine->element(j);
        const char* tooltip = engine->element_meta(j, "tooltip");
        if (e.kind == ui_close_box) {
            // A close belongs to a hidden group while the depth is above zero: a hidden box
            // holding another goes 1, 2, 1, 0, and the next close pops a visible group. The size
            // test keeps the root open.
            if (hidden_depth > 0) --hidden_depth;
            else if (open.size() > 1) open.pop_back();
            continue;
        }
        const bool is_box = e.kind > ui_close_box;
        if (hidden_depth > 0 || declares(*engine, j, "hidden", "1")) {
            // A hidden control has no close record to match, so it must not count.
            if (is_box) ++hidden_depth;
            continue;
        }
        LayoutNode node;
        node.label = e.label ? e.label : "";
        node.tooltip = tooltip ? tooltip : "";
        if (is_box) {
            node.is_group = true;
            node.group = group_of(e.kind);
            open.back()->children.push_back(std::move(node));
            // Taken after the move, so that it points at the stored node.
            open.push_back(&open.back()->children.back());
            continue;
        }
        if (e.port < 0) continue;  // played by the voices
        node.parameter = e.port;
        node.widget = widget_of(*engine, j);
        open.back()->children.push_back(std::move(node));
    }
    if (has_voices()) {
        LayoutNode voices;
        voices.is_group = true;
        voices.group = GroupKind::horizontal;
        for (int p = control_count; p < parameter_count(); ++p) {
            LayoutNode leaf;
            leaf.label = parameters[static_cast<size_t>(p)].name;
            leaf.parameter = p;
            leaf.widget = is_tuning(p) ? ControlWidget::menu : ControlWidget::number_entry;
            voices.children.push_back(std::move(leaf));
        }
        // This can move the root's children, so open must not be used from here on.
        root.children.push_back(std::move(voices));
    }
    return root;
}

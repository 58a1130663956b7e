#pragma once

#include <string>
#include <vector>

// The generator's groups and controls as a window shows them: its boxes and
// tab groups with their labels, and a leaf per control that a person sets
// or reads, with the widget its metadata asks for.

enum class GroupKind { vertical, horizontal, tabs };

enum class ControlWidget {
    vertical_slider,
    horizontal_slider,
    knob,
    number_entry,
    menu,   // a stepped control's named values, one at a time
    radio,  // a stepped control's named values side by side
    button,
    check_button,
    vertical_meter,
    horizontal_meter,
};

struct LayoutNode {
    bool is_group = false;
    GroupKind group = GroupKind::vertical;
    std::string label;  // as the generator declares it; may be empty
    std::vector<LayoutNode> children{};  // a group's, in declaration order
    int parameter = -1;                  // a control's parameter index
    ControlWidget widget = ControlWidget::horizontal_slider;
    std::string tooltip{};
};

// The most named values a menu or a row of them shows; a stepped control
// with more is drawn as its own kind of control.
constexpr int max_named_values = 64;

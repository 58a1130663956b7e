#pragma once

#include <string>
#include <utility>
#include <vector>

#include "control_layout.h"
#include "instrument.h"
#include "view_geometry.h"

// The window's layout measured and placed: every group and control of the
// instrument's layout as a rectangle of a fixed size, times the scale.

enum class PlacedKind { box, tabs, control };

struct PlacedItem {
    PlacedKind kind = PlacedKind::control;
    int depth = 0;       // groups around it
    Rect rect;           // the whole item, its label included
    Rect active;         // the part that is drawn as the control and responds
    Rect value_text;     // where a control's value is written; empty for none
    std::string label;
    std::string tooltip;
    GroupKind group = GroupKind::vertical;                    // a box's or tabs'
    int parameter = -1;                                       // a control's
    ControlWidget widget = ControlWidget::horizontal_slider;  // a control's
    int named_values = 0;   // a menu's or radio row's
    int tab_group = -1;     // tabs: its number among the layout's tab groups
    std::vector<Rect> tabs; // tabs: the tab of each page
    std::vector<std::string> tab_labels;  // tabs: each page's label
    // The (tab group, page) of every tab page it lies in, outermost first:
    // it is shown only while each of those pages is selected.
    std::vector<std::pair<int, int>> shown_on;
};

struct PlacedLayout {
    Size size;
    double scale = 1.0;
    int tab_groups = 0;
    std::vector<PlacedItem> items;  // a group before what it holds
};

// [any-thread] Pure: depends only on the tree, the parameters' ranges
// (for the named values of a menu or a radio row) and the scale.
PlacedLayout place_layout(const LayoutNode& root, const Instrument& instrument, double scale);

// The named values of a stepped parameter, at most max_named_values.
int named_value_count(const ParameterInfo& info);

#pragma once

#include <vector>

#include "placed_layout.h"

// What a person changed in the window that no parameter holds: the page
// selected in each tab group and the item under the pointer (for its
// tooltip), and the peak each meter holds.
struct ViewState {
    explicit ViewState(const PlacedLayout& layout)
        : pages(static_cast<size_t>(layout.tab_groups), 0), held_peaks(layout.items.size(), 0.0), held_since(layout.items.size(), 0.0)
    {
    }

    bool shown(const PlacedItem& item) const
    {
        for (const auto& [group, page] : item.shown_on)
            if (pages[static_cast<size_t>(group)] != page) return false;
        return true;
    }

    std::vector<int> pages;
    int hovered = -1;  // item index, -1 for none
    double pointer_x = 0, pointer_y = 0;
    // Per meter item: the highest fraction of its range shown lately, and
    // when (seconds on the window's clock) it was reached.
    std::vector<double> held_peaks;
    std::vector<double> held_since;
};

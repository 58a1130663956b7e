#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "collector.h"

// The names hosts see for a generator's controls that are host parameters:
// a control's label, or, where the label repeats among them, the label after
// the innermost enclosing groups that tell it apart ("Osc 2 / Level"). Groups
// without a label, and a first box that holds the whole description (one
// named after the generator), are passed over.
struct ControlNames {
    // Per element of the description: its name (empty for elements that are
    // not parameters).
    std::vector<std::string> names;
    // Elements (j, k), j < k, whose labels repeat within the same groups, so
    // that no name tells them apart.
    std::vector<std::pair<int32_t, int32_t>> indistinct;
};

ControlNames control_names(const VSTUI& description);

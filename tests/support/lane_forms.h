#pragma once

// Every form of lanes (lanes::available) the generator can take on this
// machine, from the library's own calls up: the tests set each on their
// generators, since each is its own build of the chain.

#include <vector>

#include "lane_math.h"

inline std::vector<int> lane_forms()
{
    std::vector<int> forms;
    for (int form = lanes::scalar_calls; form <= lanes::available_lanes(); ++form) forms.push_back(form);
    return forms;
}

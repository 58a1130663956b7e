/*
 * Gives each control that is a host parameter the name hosts show for it. A first pass walks the
 * flat element list with a stack of open box labels and notes each parameter's label and the
 * labelled boxes around it. A second pass compares every such control with its namesakes and puts
 * as few inner groups before the label as set it apart, or leaves the bare label when no depth
 * does. Results are indexed by element, so boxes and controls without a port keep an empty name.
 */
#include "control_names.h"

#include <algorithm>

namespace {

struct Labelled {
    int32_t elem;
    std::string label;
    std::vector<std::string> groups;  // outermost first
};

// The last `count` groups of a path (all of them when it has fewer).
std::vector<std::string> innermost(const std::vector<std::string>& groups, size_t count)
{
    return {groups.end() - static_cast<std::ptrdiff_t>(std::min(count, groups.size())), groups.end()};
}

std::string joined(const std::vector<std::string>& groups, const std::string& label)
{
    std::string name;
    for (const std::string& group : groups) name += group + " / ";
    return name + label;
}

// Whether the description's first box holds all of it, as a generator's
// box named after itself does: its label tells no control apart.
bool first_box_holds_all(const VSTUI& description)
{
    // Kinds from ui_vertical_box up open a box; ui_close_box lies just below them.
    if (description.elem_count < 2 || description.elems[0].kind < ui_vertical_box) return false;
    int depth = 0;
    for (int32_t j = 0; j < description.elem_count; ++j) {
        depth += description.elems[j].kind == ui_close_box ? -1 : description.elems[j].kind >= ui_vertical_box ? 1 : 0;
        // Depth first returns to 0 where the first box closes, so a second top-level element gives
        // false.
        if (depth == 0) return j == description.elem_count - 1;
    }
    return false;
}

}  // namespace

ControlNames control_names(const VSTUI& description)
{
    std::vector<Labelled> controls;
    std::vector<std::string> open;  // the enclosing boxes' labels, "" for none
    const bool outer_box_passed_over = first_box_holds_all(description);
    for (int32_t j = 0; j < description.elem_count; ++j) {
        const ui_elem_record_t& e = description.elems[j];
        if (e.kind == ui_close_box) {
            if (!open.empty()) open.pop_back();
        } else if (e.kind >= ui_vertical_box) {
            // Unlabelled boxes are pushed too, so that each box end pops its own entry.
            open.push_back(j == 0 && outer_box_passed_over ? "" : e.label ? e.label : "");
        } else if (e.port >= 0) {
            Labelled control{j, e.label ? e.label : "", {}};
            for (const std::string& group : open)
                if (!group.empty()) control.groups.push_back(group);
            controls.push_back(std::move(control));
        }
    }

    ControlNames result;
    result.names.resize(static_cast<size_t>(std::max(description.elem_count, 0)));
    for (const Labelled& control : controls) {
        std::vector<const Labelled*> namesakes;
        size_t deepest = control.groups.size();
        for (const Labelled& other : controls)
            if (&other != &control && other.label == control.label) {
                namesakes.push_back(&other);
                deepest = std::max(deepest, other.groups.size());
            }
        std::string& name = result.names[static_cast<size_t>(control.elem)];
        name = control.label;
        if (namesakes.empty()) continue;
        bool told_apart = false;
        // The deepest namesake sets the limit: "Level" in A against "Level" in B / A is equal at
        // depth 1 and differs at depth 2, giving "A / Level" and "B / A / Level".
        for (size_t depth = 1; depth <= deepest && !told_apart; ++depth) {
            const std::vector<std::string> mine = innermost(control.groups, depth);
            told_apart = std::none_of(namesakes.begin(), namesakes.end(),
                                      [&](const Labelled* other) { return innermost(other->groups, depth) == mine; });
            if (told_apart) name = joined(mine, control.label);
        }
        // Each pair is met from both sides; the lower element records it.
        for (const Labelled* other : namesakes)
            if (other->groups == control.groups && control.elem < other->elem)
                result.indistinct.emplace_back(control.elem, other->elem);
    }
    return result;
}

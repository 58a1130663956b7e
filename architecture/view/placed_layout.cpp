// Measuring and placing: every control has a fixed size, boxes stack their
// children along their axis (a long vertical one in columns), a tab group
// is as large as its largest page.
// Text is never measured, so a layout depends on no font.
#include "placed_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// These lengths are for scale 1; place_layout multiplies the finished rectangles, so nothing
// before that step may apply the scale.
constexpr double padding = 6;
constexpr double gap = 6;
constexpr double label_height = 16;
constexpr double tab_height = 22;
constexpr double tab_width = 90;
constexpr double value_height = 16;
constexpr double radio_option_width = 56;
// The tallest column of a vertical box before its children go on in the next.
constexpr double max_column_height = 640;

// The heights add up the label, the body and, for some widgets, a value line: a knob needs 16 + 48
// + 16 = 80. place_control_parts divides the same space with its own numbers, so the two must
// change together. A radio row grows with its options: three take 3 * 56 = 168, two would take 112
// and get the minimum of 120.
Size control_size(ControlWidget widget, int named_values)
{
    switch (widget) {
        case ControlWidget::knob: return {76, label_height + 48 + value_height};
        case ControlWidget::vertical_slider: return {60, label_height + 120 + value_height};
        case ControlWidget::horizontal_slider: return {240, label_height + 22};
        case ControlWidget::number_entry: return {110, label_height + 22};
        case ControlWidget::menu: return {150, label_height + 22};
        case ControlWidget::radio: return {std::max(120.0, named_values * radio_option_width), label_height + 22};
        case ControlWidget::button: return {100, 28};
        case ControlWidget::check_button: return {140, 24};
        case ControlWidget::vertical_meter: return {44, label_height + 120 + value_height};
        case ControlWidget::horizontal_meter: return {240, label_height + 22};
    }
    return {0, 0};
}

// Walks the layout tree twice over: measure works out sizes from the leaves up, and place hands
// out positions from the root down, appending to the output as it goes. place asks measure and
// flow again for each node instead of storing sizes, so these must give the same answer each time
// for the same node.
class Placer {
public:
    Placer(const Instrument& described, PlacedLayout& placed) : instrument(described), out(placed) {}

    int named_values(const LayoutNode& leaf) const
    {
        // Other widgets report 0 even when their parameter is stepped, since the count only serves
        // to size and divide a row of options or to describe a menu.
        if (leaf.widget != ControlWidget::menu && leaf.widget != ControlWidget::radio) return 0;
        return named_value_count(instrument.parameter(leaf.parameter));
    }

    // A tab page's label is on its tab, not above its content.
    Size measure(const LayoutNode& node, bool page = false) const
    {
        if (!node.is_group) return control_size(node.widget, named_values(node));
        // place leaves out the label height under the same two conditions; if they differed, the
        // contents would no longer fit their frame.
        const double label = node.label.empty() || page ? 0 : label_height;
        Size content;
        if (node.group == GroupKind::tabs) {
            for (const LayoutNode& child : node.children) {
                const Size s = measure(child, true);
                content.width = std::max(content.width, s.width);
                content.height = std::max(content.height, s.height);
            }
            // The strip of tabs may be wider than the pages: four pages need 4 * 90 = 360 even if
            // the widest content is 200.
            content.width = std::max(content.width, tab_width * static_cast<double>(node.children.size()));
            content.height += tab_height;
        } else {
            content = flow(node).content;
        }
        // A labelled box around one knob is 76 + 12 = 88 wide and 80 + 12 + 16 = 108 high.
        return {content.width + 2 * padding, content.height + 2 * padding + label};
    }

    // Where a box's children go, from its content's top left corner: side
    // by side in a horizontal box; one under another in a vertical box, in
    // columns side by side where one column would grow past
    // max_column_height, so that a long list of controls stays on screen.
    struct Flow {
        // One offset per child in the order of the children, which lets place use the child's
        // index here.
        std::vector<std::pair<double, double>> at;
        Size content;
    };
    // Both measure and place call this, the first for the extent and the second for the offsets,
    // so a box is sized by the same arrangement that fills it.
    Flow flow(const LayoutNode& node) const
    {
        Flow f;
        double column_x = 0, column_width = 0, y = 0;
        for (const LayoutNode& child : node.children) {
            const Size s = measure(child);
            if (node.group == GroupKind::horizontal) {
                // Two knobs in a row start at 0 and 76 + 6 = 82, which makes the row 158 wide.
                const double x = f.at.empty() ? 0 : f.content.width + gap;
                f.at.emplace_back(x, 0);
                f.content.width = x + s.width;
                f.content.height = std::max(f.content.height, s.height);
                continue;
            }
            // Four vertical sliders of 152 fill a column to 626; a fifth would reach 784, so it
            // starts a new column at x = 60 + 6 = 66. The test of y keeps a child that is itself
            // taller than the limit from leaving an empty column before it.
            if (y > 0 && y + gap + s.height > max_column_height) {
                column_x += column_width + gap;
                column_width = 0;
                y = 0;
            }
            const double at_y = y > 0 ? y + gap : 0;
            f.at.emplace_back(column_x, at_y);
            y = at_y + s.height;
            column_width = std::max(column_width, s.width);
            f.content.width = std::max(f.content.width, column_x + column_width);
            // The largest height over the columns counts, since the last column is often shorter
            // than the one before.
            f.content.height = std::max(f.content.height, y);
        }
        return f;
    }

    // Appends the node and then its children, so a group comes before what it holds; painting
    // order and the backward search in item_at rest on this. The item is complete before it is
    // moved into the list, as it is not touched there again until scaling.
    void place(const LayoutNode& node, double x, double y, int depth, const std::vector<std::pair<int, int>>& shown_on,
               bool page = false)
    {
        const Size size = measure(node, page);
        PlacedItem item;
        item.kind = node.is_group ? (node.group == GroupKind::tabs ? PlacedKind::tabs : PlacedKind::box)
                                  : PlacedKind::control;
        item.depth = depth;
        item.rect = Rect{x, y, size.width, size.height};
        // With the label cleared, the test for top below reserves no room for it, just as measure
        // does for a page.
        item.label = page ? "" : node.label;
        item.tooltip = node.tooltip;
        item.shown_on = shown_on;
        if (!node.is_group) {
            item.parameter = node.parameter;
            item.widget = node.widget;
            item.named_values = named_values(node);
            place_control_parts(item);
            out.items.push_back(std::move(item));
            return;
        }
        item.group = node.group;
        const double top = y + padding + (item.label.empty() ? 0 : label_height);
        const double left = x + padding;
        if (node.group == GroupKind::tabs) {
            // Numbers are given in the order the tab groups are met, an outer one before those on
            // its pages, and tab_groups ends as their count.
            item.tab_group = out.tab_groups++;
            for (size_t i = 0; i < node.children.size(); ++i) {
                item.tabs.push_back(Rect{left + tab_width * static_cast<double>(i), top, tab_width, tab_height});
                item.tab_labels.push_back(node.children[i].label);
            }
            item.active = Rect{left, top, size.width - 2 * padding, tab_height};
            const int group = item.tab_group;
            out.items.push_back(std::move(item));
            // The pages share one top left corner and overlap; what tells them apart is the pair
            // added to shown_on, so a nested page carries the pairs of its outer pages first.
            for (size_t i = 0; i < node.children.size(); ++i) {
                std::vector<std::pair<int, int>> pages = shown_on;
                pages.emplace_back(group, static_cast<int>(i));
                place(node.children[i], left, top + tab_height, depth + 1, pages, true);
            }
            return;
        }
        // The content area: the frame less the padding on each side and the label row, if there is
        // one.
        item.active = Rect{left, top, size.width - 2 * padding, size.height - (top - y) - padding};
        out.items.push_back(std::move(item));
        const Flow f = flow(node);
        for (size_t i = 0; i < node.children.size(); ++i)
            place(node.children[i], left + f.at[i].first, top + f.at[i].second, depth + 1, shown_on);
    }

private:
    // Splits a control's rectangle into the part that is drawn and used and the part for the value
    // text. It works at scale 1, before place_layout scales the results.
    static void place_control_parts(PlacedItem& item)
    {
        const Rect r = item.rect;
        const double body = r.y + label_height;
        switch (item.widget) {
            case ControlWidget::knob:
                // The 48 wide dial is centred in its 76, which leaves 14 on either side.
                item.active = Rect{r.x + (r.width - 48) / 2, body, 48, 48};
                item.value_text = Rect{r.x, body + 48, r.width, value_height};
                break;
            case ControlWidget::vertical_slider:
            case ControlWidget::vertical_meter:
                // The track is 112 high with 4 free above and below it in the 120 high body, room
                // for the slider's handle at both ends.
                item.active = Rect{r.x + (r.width - 16) / 2, body + 4, 16, 112};
                item.value_text = Rect{r.x, body + 120, r.width, value_height};
                break;
            case ControlWidget::horizontal_slider:
            case ControlWidget::horizontal_meter:
                // Track and text share the row: 166 for the track, a gap of 6, and the remaining
                // 68 of 240 for the value.
                item.active = Rect{r.x, body + 3, 166, 16};
                item.value_text = Rect{r.x + 172, body, r.width - 172, 22};
                break;
            case ControlWidget::number_entry:
            case ControlWidget::menu:
            case ControlWidget::radio:
                item.active = Rect{r.x, body, r.width, 22};
                // A radio row shows its values inside the options, so it has no separate text; the
                // other two write the value in the field itself.
                item.value_text = item.widget == ControlWidget::radio ? Rect{} : item.active;
                break;
            case ControlWidget::button:
            case ControlWidget::check_button:
                // The label is drawn within the control here, so no strip is kept above it and the
                // whole rectangle responds.
                item.active = r;
                break;
        }
    }

    const Instrument& instrument;
    PlacedLayout& out;
};

Rect scaled(const Rect& r, double scale) { return Rect{r.x * scale, r.y * scale, r.width * scale, r.height * scale}; }

}  // namespace

int named_value_count(const ParameterInfo& info)
{
    // Written as negations so that a NaN step or range gives 0 as well, like a step of zero or a
    // reversed range.
    if (!(info.step > 0.0f) || !(info.max >= info.min)) return 0;
    // The small addition makes up for float rounding: for 0 .. 1 in steps of 0.1f the quotient is
    // just below 10 and would floor to 9, but it comes out as 10, so 11 values with both ends.
    const double values = std::floor(static_cast<double>(info.max - info.min) / static_cast<double>(info.step) + 1e-6) + 1.0;
    // The limit is applied while the count is still a double, so a tiny step cannot overflow the
    // conversion to int.
    return static_cast<int>(std::min(values, static_cast<double>(max_named_values)));
}

PlacedLayout place_layout(const LayoutNode& root, const Instrument& instrument, double scale)
{
    PlacedLayout layout;
    layout.scale = scale;
    Placer placer(instrument, layout);
    const Size size = placer.measure(root);
    placer.place(root, 0, 0, 0, {});
    // Rounded up to whole pixels so that the root's edge is not cut off: 101 at scale 1.25 is
    // 126.25 and becomes 127.
    layout.size = Size{std::ceil(size.width * scale), std::ceil(size.height * scale)};
    // Each rectangle an item holds must be scaled here, the tabs included; one left out would be
    // drawn and hit at its scale 1 position.
    for (PlacedItem& item : layout.items) {
        item.rect = scaled(item.rect, scale);
        item.active = scaled(item.active, scale);
        item.value_text = scaled(item.value_text, scale);
        for (Rect& tab : item.tabs) tab = scaled(tab, scale);
    }
    return layout;
}

// The window's layout: what the instrument's group tree holds, how it is
// measured and placed, and the dump kept as a reference.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "layout_dump.h"
#include "tuning_home_environment.h"
#include "window_fixture.h"

namespace {

// Two tuning files, so that the layout has the "tuning" menu.
const auto* const tunings = testing::AddGlobalTestEnvironment(
    new TuningHomeEnvironment({{"pure", octave_tuning_message(0)}, {"wide", octave_tuning_message(20)}}));

// Walks depth first and joins the children's lists in order, so the result is the order of the
// controls in the tree. Group labels are left out, and an empty group adds nothing.
std::vector<std::string> leaf_labels(const LayoutNode& node)
{
    if (!node.is_group) return {node.label};
    std::vector<std::string> labels;
    for (const LayoutNode& child : node.children) {
        const std::vector<std::string> inner = leaf_labels(child);
        labels.insert(labels.end(), inner.begin(), inner.end());
    }
    return labels;
}

// Returns the first match in depth-first order, a group before its contents, or null. The pointer
// leads into the tree passed in, so callers keep that tree in a variable rather than searching a
// temporary.
const LayoutNode* find_node(const LayoutNode& node, const std::string& label)
{
    if (node.label == label) return &node;
    for (const LayoutNode& child : node.children)
        if (const LayoutNode* found = find_node(child, label)) return found;
    return nullptr;
}

TEST(InstrumentLayout, HoldsTheShownControlsInDeclarationOrderThenPolyphonyAndTuning)
{
    const Instrument instrument(48000.0);
    // The last entry, "tuning", depends on the two files set up by the test environment above;
    // without them the list would end at "polyphony".
    EXPECT_EQ(leaf_labels(instrument.layout()),
              (std::vector<std::string>{"Cutoff", "Wave", "Mode", "Level", "Attack", "Loop", "Kick", "Pan", "Peak",
                                        "Meter", "polyphony", "tuning"}));
}

TEST(InstrumentLayout, KeepsTheGeneratorsGroups)
{
    const Instrument instrument(48000.0);
    const LayoutNode root = instrument.layout();
    ASSERT_TRUE(root.is_group);
    EXPECT_EQ(root.label, "");
    struct Case {
        const char* label;
        GroupKind kind;
        size_t children;
    };
    // The counts tie in with the list of controls: Source holds the first four, Envelope the next
    // two and Output the last four before "polyphony". Window Test has two children, Source and
    // Pages.
    for (const Case& c : {Case{"Window Test", GroupKind::vertical, 2}, Case{"Source", GroupKind::horizontal, 4},
                          Case{"Pages", GroupKind::tabs, 2}, Case{"Envelope", GroupKind::vertical, 2},
                          Case{"Output", GroupKind::horizontal, 4}}) {
        const LayoutNode* node = find_node(root, c.label);
        // This must be an ASSERT, as the lines after it dereference the node.
        ASSERT_NE(node, nullptr) << c.label;
        EXPECT_TRUE(node->is_group) << c.label;
        EXPECT_EQ(node->group, c.kind) << c.label;
        EXPECT_EQ(node->children.size(), c.children) << c.label;
    }
    // The box is absent as a group too, not merely emptied of its controls.
    EXPECT_EQ(find_node(root, "Hidden box"), nullptr);
}

TEST(InstrumentLayout, ChoosesEachControlsWidgetFromItsKindAndStyle)
{
    const Instrument instrument(48000.0);
    const LayoutNode root = instrument.layout();
    struct Case {
        const char* label;
        ControlWidget widget;
    };
    for (const Case& c : {Case{"Cutoff", ControlWidget::knob}, Case{"Wave", ControlWidget::menu},
                          Case{"Mode", ControlWidget::radio}, Case{"Level", ControlWidget::vertical_slider},
                          Case{"Attack", ControlWidget::horizontal_slider}, Case{"Loop", ControlWidget::check_button},
                          Case{"Kick", ControlWidget::button}, Case{"Pan", ControlWidget::number_entry},
                          Case{"Peak", ControlWidget::vertical_meter}, Case{"Meter", ControlWidget::horizontal_meter},
                          Case{"polyphony", ControlWidget::number_entry}, Case{"tuning", ControlWidget::menu}}) {
        const LayoutNode* node = find_node(root, c.label);
        ASSERT_NE(node, nullptr) << c.label;
        EXPECT_EQ(node->widget, c.widget) << c.label;
        // The leaf's parameter index has to lead back to the parameter of the same name; a right
        // widget bound to a wrong index would otherwise go unnoticed.
        EXPECT_EQ(instrument.parameter(node->parameter).name, c.label);
    }
    EXPECT_EQ(find_node(root, "Cutoff")->tooltip, "Where the filter closes");
}

// Two items are on screen together unless they lie on different pages of
// one tab group.
bool shown_together(const PlacedItem& a, const PlacedItem& b)
{
    // An item outside all tab groups has an empty list and so counts as shown with everything.
    // Attack on page 0 and Kick on page 1 of the same group give false; items in two different
    // groups don't exclude each other.
    for (const auto& [group, page] : a.shown_on)
        for (const auto& [other_group, other_page] : b.shown_on)
            if (group == other_group && page != other_page) return false;
    return true;
}

// The comparisons are strict, so rectangles that merely touch don't overlap: one from 0 to 10 and
// its neighbour from 10 to 20 are fine.
bool overlap(const Rect& a, const Rect& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool inside(const Rect& inner, const Rect& outer)
{
    // The right and bottom edges get a tiny allowance for rounding in their computation, while the
    // left and top must hold exactly.
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() + 1e-9 &&
           inner.bottom() <= outer.bottom() + 1e-9;
}

TEST(PlacedLayout, ControlsShownTogetherNeverOverlapAndStayInTheWindow)
{
    const WindowFixture window;
    const Rect whole{0, 0, window.layout.size.width, window.layout.size.height};
    std::vector<const PlacedItem*> controls;
    for (const PlacedItem& item : window.layout.items) {
        EXPECT_TRUE(inside(item.rect, whole)) << item.label;
        // Groups are checked against the window but kept out of the overlap test, since they
        // enclose their controls by design.
        if (item.kind != PlacedKind::control) continue;
        EXPECT_TRUE(inside(item.active, item.rect)) << item.label;
        // Comparing with the controls met so far covers each pair once.
        for (const PlacedItem* other : controls)
            if (shown_together(item, *other)) {
                EXPECT_FALSE(overlap(item.rect, other->rect)) << item.label << " " << other->label;
            }
        controls.push_back(&item);
    }
}

TEST(PlacedLayout, EachGroupHoldsWhatItContains)
{
    const WindowFixture window;
    const auto& items = window.layout.items;
    // With depths 0, 1, 2, 2, 1 the item at index 1 is checked against indexes 2 and 3 and stops
    // at 4. A control followed by an item of its own depth has nothing to check.
    for (size_t i = 0; i < items.size(); ++i) {
        // The items after a group at a greater depth, up to the next at its
        // own depth or less, are its contents.
        for (size_t j = i + 1; j < items.size() && items[j].depth > items[i].depth; ++j)
            EXPECT_TRUE(inside(items[j].rect, items[i].rect)) << items[j].label << " in " << items[i].label;
    }
}

TEST(PlacedLayout, TheScaleMultipliesEveryRectangle)
{
    const WindowFixture single(1.0), double_size(2.0);
    EXPECT_EQ(double_size.layout.size.width, 2 * single.layout.size.width);
    EXPECT_EQ(double_size.layout.size.height, 2 * single.layout.size.height);
    // Equal counts come first, because the loop uses one index for both lists.
    ASSERT_EQ(double_size.layout.items.size(), single.layout.items.size());
    for (size_t i = 0; i < single.layout.items.size(); ++i) {
        const PlacedItem& a = single.layout.items[i];
        const PlacedItem& b = double_size.layout.items[i];
        for (const auto& [small, large] : {std::pair{a.rect, b.rect}, std::pair{a.active, b.active}}) {
            EXPECT_DOUBLE_EQ(large.x, 2 * small.x) << a.label;
            EXPECT_DOUBLE_EQ(large.y, 2 * small.y) << a.label;
            EXPECT_DOUBLE_EQ(large.width, 2 * small.width) << a.label;
            EXPECT_DOUBLE_EQ(large.height, 2 * small.height) << a.label;
        }
    }
}

TEST(PlacedLayout, ARadioRowHasOneOptionPerNamedValueAndEveryTabItsPage)
{
    const WindowFixture window;
    EXPECT_EQ(window.item("Mode").named_values, 3);
    EXPECT_EQ(window.item("Wave").named_values, 4);
    const PlacedItem& tabs = window.item("Pages");
    EXPECT_EQ(tabs.tab_labels, (std::vector<std::string>{"Envelope", "Output"}));
    // The pair is the tab group's number and the page within it, and the page is also the index
    // into tab_labels: 0 is Envelope, 1 is Output.
    EXPECT_EQ(window.item("Attack").shown_on, (std::vector<std::pair<int, int>>{{tabs.tab_group, 0}}));
    EXPECT_EQ(window.item("Kick").shown_on, (std::vector<std::pair<int, int>>{{tabs.tab_group, 1}}));
}

LayoutNode control_leaf(const std::string& label, ControlWidget widget)
{
    LayoutNode leaf;
    leaf.label = label;
    // All these leaves share parameter 0; the test that uses them looks at labels, places and
    // hits, not at values.
    leaf.parameter = 0;
    leaf.widget = widget;
    return leaf;
}

// Takes the children by value and moves them on, so a caller that passes std::move gives up its
// vector.
LayoutNode group_of(GroupKind kind, const std::string& label, std::vector<LayoutNode> children)
{
    LayoutNode group;
    group.is_group = true;
    group.group = kind;
    group.label = label;
    group.children = std::move(children);
    return group;
}

// 200 controls in four tab pages of two boxes of 25 each, and a flat box
// of 60 more: every control lies in the window, which stays the size of a
// screen, and the pointer reaches each one on its page.
TEST(PlacedLayout, ManyControlsInNestedGroupsAreEachReachable)
{
    std::vector<LayoutNode> pages;
    for (int page = 0; page < 4; ++page) {
        std::vector<LayoutNode> sliders, knobs;
        for (int i = 0; i < 25; ++i) {
            // Page and number together make the label unique, such as "S2.7", so that a failure
            // names one control.
            sliders.push_back(control_leaf("S" + std::to_string(page) + "." + std::to_string(i), ControlWidget::horizontal_slider));
            knobs.push_back(control_leaf("K" + std::to_string(page) + "." + std::to_string(i), ControlWidget::knob));
        }
        pages.push_back(group_of(GroupKind::horizontal, "Page " + std::to_string(page),
                                 {group_of(GroupKind::vertical, "Sliders", std::move(sliders)),
                                  group_of(GroupKind::vertical, "Knobs", std::move(knobs))}));
    }
    std::vector<LayoutNode> flat;
    for (int i = 0; i < 60; ++i) flat.push_back(control_leaf("F" + std::to_string(i), ControlWidget::horizontal_slider));
    const LayoutNode root = group_of(GroupKind::horizontal, "", {group_of(GroupKind::tabs, "Pages", std::move(pages)),
                                                                  group_of(GroupKind::vertical, "Flat", std::move(flat))});
    const Instrument instrument(48000.0);
    const PlacedLayout layout = place_layout(root, instrument, 1.0);
    // In a single column, the flat box's 60 sliders would have about 13 pixels each, so this limit
    // tests how long boxes are placed.
    EXPECT_LE(layout.size.height, 800);
    // The interaction works on this same state, so the pages set in the loop below decide what
    // item_at finds.
    ViewState state(layout);
    RecordingSink sink;
    // The interaction gets an instrument it may change, apart from the const one used for
    // measuring.
    Instrument played(48000.0);
    const ViewInteraction interaction(layout, state, played, sink);
    const Rect whole{0, 0, layout.size.width, layout.size.height};
    int controls = 0;
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const PlacedItem& item = layout.items[i];
        if (item.kind != PlacedKind::control) continue;
        ++controls;
        EXPECT_FALSE(item.label.empty());
        EXPECT_TRUE(inside(item.rect, whole)) << item.label;
        // Brings the item's page to the front in each group it lies in. Controls of the flat box
        // have no entry here and leave the pages as the previous item set them.
        for (const auto& [group, page] : item.shown_on) state.pages[static_cast<size_t>(group)] = page;
        // The answer must be this very index, so another item lying on top fails the test as much
        // as a miss does.
        EXPECT_EQ(interaction.item_at(item.rect.x + item.rect.width / 2, item.rect.y + item.rect.height / 2),
                  static_cast<int>(i))
            << item.label;
    }
    // 4 pages * 50 + 60 = 260. Without the count, a layout that dropped controls would still pass
    // the loop.
    EXPECT_EQ(controls, 260);
}

// The dump of the test generator's window against its reference; with
// ORVEK_UPDATE_REFERENCES set, the reference is written instead (the
// target view_layout_reference does this).
TEST(LayoutDump, MatchesTheReferenceOfTheTestGenerator)
{
    const WindowFixture window;
    const std::string dump = layout_dump(window.layout, window.instrument);
    // The variable counts as soon as it is set, even to an empty text.
    if (std::getenv("ORVEK_UPDATE_REFERENCES")) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the skip leaves the test. The skip also keeps the new reference from being
        // compared with itself.
        std::ofstream(VIEW_LAYOUT_REFERENCE) << dump;
        GTEST_SKIP() << "wrote " << VIEW_LAYOUT_REFERENCE;
    }
    std::ifstream reference(VIEW_LAYOUT_REFERENCE);
    // A reference that can't be opened stops here with its path, instead of showing up below as a
    // difference from an empty text.
    ASSERT_TRUE(reference) << VIEW_LAYOUT_REFERENCE;
    std::stringstream expected;
    expected << reference.rdbuf();
    EXPECT_EQ(dump, expected.str()) << "the layout changed: if intended, build the target view_layout_reference";
}

}  // namespace

// A person's edits in the window, without X: which control the pointer
// reaches, the value it sets, and the gesture the host is told, whose
// values are those the instrument reads back.

#include <gtest/gtest.h>

#include <cmath>

#include "window_fixture.h"

namespace {

using Kind = RecordedEdit::Kind;

// Drives the pointer interaction directly and checks two results: the value the instrument holds
// afterwards, and the edits the sink has recorded. The sink keeps adding to its list, so a test
// that makes several gestures clears it between them; otherwise expect_one_gesture would see two
// begins.
class Interaction : public ::testing::Test, public WindowFixture {
protected:
    // A drag on the item's active part by (dx, dy), released where it ends.
    void drag(const std::string& label, double dx, double dy, unsigned modifiers = 0)
    {
        const PlacedItem& placed = item(label);
        show(placed);
        const double x = centre_x(placed.active), y = centre_y(placed.active);
        interaction.press(x, y, modifiers, false);
        // In steps, as a pointer moves.
        for (int step = 1; step <= 4; ++step) interaction.motion(x + dx * step / 4, y + dy * step / 4, modifiers);
        // The release repeats the position of the last motion, since step 4 of 4 already reached
        // the full (dx, dy).
        interaction.release(x + dx, y + dy);
    }
    void click(const std::string& label, bool double_click = false)
    {
        const PlacedItem& placed = item(label);
        show(placed);
        interaction.press(centre_x(placed.active), centre_y(placed.active), 0, double_click);
        interaction.release(centre_x(placed.active), centre_y(placed.active));
    }
    void wheel(const std::string& label, int steps, unsigned modifiers = 0)
    {
        const PlacedItem& placed = item(label);
        show(placed);
        interaction.wheel(centre_x(placed.active), centre_y(placed.active), steps, modifiers);
    }
    double value(const std::string& label) { return instrument.value(parameter(label)); }

    // Every edit is one gesture on one parameter: a begin, values, an end;
    // the last value told is the one the instrument reads back now.
    void expect_one_gesture(const std::string& label)
    {
        const int p = parameter(label);
        // At least a begin and an end must be there before front(), back() and the index size() -
        // 2 mean anything. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_GE(sink.edits.size(), 2u) << label;
        EXPECT_EQ(sink.edits.front(), (RecordedEdit{Kind::begin, p})) << label;
        EXPECT_EQ(sink.edits.back(), (RecordedEdit{Kind::end, p})) << label;
        // Writing i + 1 < size() rather than i < size() - 1 keeps the unsigned bound from wrapping
        // on an empty list.
        for (size_t i = 1; i + 1 < sink.edits.size(); ++i) {
            EXPECT_EQ(sink.edits[i].kind, Kind::value) << label;
            EXPECT_EQ(sink.edits[i].parameter, p) << label;
        }
        // A gesture of just begin and end told no value, so there is nothing to compare with the
        // instrument.
        if (sink.edits.size() > 2) {
            EXPECT_EQ(sink.edits[sink.edits.size() - 2].normalised, instrument.normalised(p)) << label;
        }
    }
    size_t values_told() const
    {
        size_t values = 0;
        for (const RecordedEdit& edit : sink.edits) values += edit.kind == Kind::value;
        return values;
    }
};

TEST_F(Interaction, DragsMoveEachControlAlongItsAxis)
{
    struct Case {
        const char* label;
        double dx, dy;
        unsigned modifiers;
        double expected;  // the value afterwards
    };
    // Knobs and number entries: 200 pixels up for the whole range;
    // sliders: their track's length; Shift: a tenth of that.
    const double track = item("Attack").active.width;
    const double level_track = item("Level").active.height;
    // Cutoff starts at 1000 and half its range is 9990, so 100 pixels up give 10990, and with
    // Shift 1000 + 999 = 1999. Dragged 100 down it would pass its minimum and stops at 20, the
    // sideways 30 pixels counting for nothing. Attack starts at 0.01: half a track adds 1, while a
    // whole one would give 2.01 and is held at 2.
    for (const Case& c : {Case{"Cutoff", 0, -100, 0, 10990}, Case{"Cutoff", 30, 100, 0, 20},
                          Case{"Cutoff", 0, -100, ViewInteraction::shift, 1999},
                          Case{"Attack", track / 2, 40, 0, 1.01}, Case{"Attack", track, 0, 0, 2},
                          Case{"Level", 0, -level_track / 4, 0, 0.75},
                          Case{"Level", 0, -level_track, ViewInteraction::shift, 0.6},
                          Case{"Pan", 0, 50, 0, -0.5}, Case{"polyphony", 0, -400, 0, 2}}) {
        // Each case starts from the initial value, because several of them move the same control
        // and the expected numbers count from there.
        instrument.set_value(parameter(c.label), instrument.parameter(parameter(c.label)).init);
        sink.edits.clear();
        drag(c.label, c.dx, c.dy, c.modifiers);
        EXPECT_NEAR(value(c.label), c.expected, 1e-4) << c.label << " by " << c.dx << "," << c.dy;
        expect_one_gesture(c.label);
    }
}

TEST_F(Interaction, ShiftPressedDuringADragGoesOnFromTheValueReached)
{
    const PlacedItem& knob = item("Cutoff");
    const double x = centre_x(knob.active), y = centre_y(knob.active);
    interaction.press(x, y, 0, false);
    interaction.motion(x, y - 100, 0);  // half the range: 10990
    // Pressing Shift without moving must leave the value alone. If the finer scale were applied to
    // the whole drag, the 200 pixels would end at 1000 + 1998 = 2998 instead of 11989.
    interaction.motion(x, y - 100, ViewInteraction::shift);
    interaction.motion(x, y - 200, ViewInteraction::shift);  // a twentieth more
    interaction.release(x, y - 200);
    EXPECT_NEAR(value("Cutoff"), 10990 + 999, 1);
    expect_one_gesture("Cutoff");
}

TEST_F(Interaction, TheWheelMovesOneStep)
{
    struct Case {
        const char* label;
        int steps;
        unsigned modifiers;
        double expected;
    };
    // A step is the parameter's own: 1 for Cutoff, so two steps go from 1000 to 1002, and 0.001
    // for Attack, so three go from 0.01 to 0.013. Shift takes a tenth of it, which moves Level
    // from 0.5 down to 0.499.
    for (const Case& c : {Case{"Wave", 1, 0, 1}, Case{"Mode", -1, 0, 0}, Case{"Cutoff", 2, 0, 1002},
                          Case{"Level", 1, 0, 0.51}, Case{"Level", -1, ViewInteraction::shift, 0.499},
                          Case{"Attack", 3, 0, 0.013}}) {
        const int p = parameter(c.label);
        instrument.set_value(p, instrument.parameter(p).init);
        sink.edits.clear();
        wheel(c.label, c.steps, c.modifiers);
        EXPECT_NEAR(value(c.label), c.expected, 1e-5) << c.label;
        expect_one_gesture(c.label);
        // Several steps in one wheel call are told as a single value, not one value per step.
        EXPECT_EQ(values_told(), 1u) << c.label;
    }
}

TEST_F(Interaction, AnEditThatChangesNothingTellsNoValue)
{
    // Level is already at its top, so a step up has nowhere to go. The host still gets the begin
    // and the end, which expect_one_gesture accepts as a list of two.
    instrument.set_value(parameter("Level"), 1.0);
    wheel("Level", 1);
    EXPECT_EQ(values_told(), 0u);
    expect_one_gesture("Level");
}

TEST_F(Interaction, ADoubleClickGoesBackToTheInitialValue)
{
    for (const char* label : {"Cutoff", "Attack", "Level", "Pan"}) {
        const int p = parameter(label);
        const ParameterInfo& info = instrument.parameter(p);
        // Starting from the maximum makes the reset visible, as a control left at its initial
        // value would pass without doing anything.
        instrument.set_value(p, info.max);
        sink.edits.clear();
        click(label, true);
        EXPECT_NEAR(value(label), info.init, 1e-6) << label;
        expect_one_gesture(label);
    }
}

TEST_F(Interaction, AClickTogglesACheckButton)
{
    click("Loop");
    EXPECT_EQ(value("Loop"), 1.0);
    expect_one_gesture("Loop");
    // The second click is a gesture of its own, with its own begin and end, so the first one's
    // edits have to go.
    sink.edits.clear();
    click("Loop");
    EXPECT_EQ(value("Loop"), 0.0);
    expect_one_gesture("Loop");
}

TEST_F(Interaction, AButtonIsHeldWhilePressed)
{
    const PlacedItem& kick = item("Kick");
    show(kick);
    const int p = kick.parameter;
    interaction.press(centre_x(kick.active), centre_y(kick.active), 0, false);
    EXPECT_EQ(value("Kick"), 1.0);
    EXPECT_TRUE(interaction.dragging());
    interaction.motion(0, 0, 0);  // moving off keeps it held
    EXPECT_EQ(value("Kick"), 1.0);
    // The release comes far from the button and must still let go of it, or the note would stay
    // on.
    interaction.release(0, 0);
    EXPECT_EQ(value("Kick"), 0.0);
    // Both values sit inside one gesture, 1 on the press and 0 on the release; the motion in
    // between adds none.
    EXPECT_EQ(sink.edits, (std::vector<RecordedEdit>{{Kind::begin, p}, {Kind::value, p, 1.0f}, {Kind::value, p, 0.0f},
                                                     {Kind::end, p}}));
}

TEST_F(Interaction, AMenuGoesToItsNextValueAndARadioRowTakesTheOneClicked)
{
    // Wave has four values and starts at 0, so the fourth click wraps from 3 back to 0.
    for (double expected : {1.0, 2.0, 3.0, 0.0}) {
        click("Wave");
        EXPECT_EQ(value("Wave"), expected);
    }
    const PlacedItem& mode = item("Mode");
    // The row is split into three equal options and clicked at the middle of one: with a width of
    // 90, option 2 is hit at 30 * 2.5 = 75.
    const double option = mode.active.width / 3;
    // The order 2, 0, 1 makes each click pick an option other than the current one.
    for (int i : {2, 0, 1}) {
        sink.edits.clear();
        interaction.press(mode.active.x + option * (i + 0.5), centre_y(mode.active), 0, false);
        interaction.release(0, 0);
        EXPECT_EQ(value("Mode"), i);
        expect_one_gesture("Mode");
    }
}

TEST_F(Interaction, ATabShowsItsPageAndOnlyTheShownPageResponds)
{
    const PlacedItem& tabs = item("Pages");
    const PlacedItem& kick = item("Kick");
    // The first page is shown: Kick, on the second, lies under Attack's page.
    EXPECT_EQ(state.pages[static_cast<size_t>(tabs.tab_group)], 0);
    // The spot may be empty or belong to something on the first page; both are right, as long as
    // it isn't Kick.
    const int under = interaction.item_at(centre_x(kick.active), centre_y(kick.active));
    EXPECT_TRUE(under < 0 || layout.items[static_cast<size_t>(under)].label != "Kick");
    EXPECT_TRUE(interaction.press(centre_x(tabs.tabs[1]), centre_y(tabs.tabs[1]), 0, false));
    EXPECT_EQ(state.pages[static_cast<size_t>(tabs.tab_group)], 1);
    EXPECT_EQ(layout.items[static_cast<size_t>(interaction.item_at(centre_x(kick.active), centre_y(kick.active)))].label,
              "Kick");
    // Changing the page is a matter of the view alone, so the host hears nothing of it.
    EXPECT_TRUE(sink.edits.empty());
}

TEST_F(Interaction, MetersAndEmptySpaceTakeNoEdits)
{
    drag("Peak", 0, -50);
    wheel("Meter", 1);
    click("Meter");
    // One pixel in from the bottom right corner, where no control lies.
    interaction.press(layout.size.width - 1, layout.size.height - 1, 0, false);
    interaction.release(0, 0);
    EXPECT_TRUE(sink.edits.empty());
}

TEST_F(Interaction, APointerOverATooltipAsksForARedraw)
{
    const PlacedItem& knob = item("Cutoff");
    EXPECT_TRUE(interaction.motion(centre_x(knob.rect), centre_y(knob.rect), 0));
    // One pixel further the pointer is still over the same knob, so nothing new has to be drawn.
    // Leaving it, below, asks again so that the tooltip can go.
    EXPECT_FALSE(interaction.motion(centre_x(knob.rect) + 1, centre_y(knob.rect), 0));
    EXPECT_TRUE(interaction.motion(layout.size.width - 1, layout.size.height - 1, 0));
}

}  // namespace

#pragma once

#include "edit_sink.h"
#include "instrument.h"
#include "placed_layout.h"
#include "view_state.h"

// What the pointer does to the window's controls, as pure logic over the
// placed layout: knobs and number entries follow a vertical drag, sliders
// a drag along their track (Shift: ten times finer), the wheel moves one
// step, a double-click goes back to the initial value, a check button
// toggles on a click, a button is held while pressed, a menu goes to its
// next value and a radio row takes the value clicked, a tab shows its page.
// Values are set through the instrument and told to the sink as gestures.
class ViewInteraction {
public:
    enum Modifier : unsigned { shift = 1 };

    // All four outlive this object.
    ViewInteraction(const PlacedLayout& placed, ViewState& view_state, Instrument& played, EditSink& edits)
        : layout(placed), state(view_state), instrument(played), sink(edits)
    {
    }

    // [main-thread] each answers whether the window must be redrawn beyond
    // the values (a tab page or a tooltip changed).
    bool press(double x, double y, unsigned modifiers, bool double_click);
    bool motion(double x, double y, unsigned modifiers);
    bool release(double x, double y);
    // steps > 0: up (towards the maximum).
    bool wheel(double x, double y, int steps, unsigned modifiers);

    // The item of a control or tabs shown at (x, y), -1 for none.
    int item_at(double x, double y) const;
    // Whether a gesture is going on (a drag or a held button).
    bool dragging() const { return dragged >= 0; }

private:
    void set_value(int parameter, double value);
    void single_edit(int parameter, double value);
    double drag_length(const PlacedItem& item) const;
    // The drag's pointer coordinate along its axis, growing towards the maximum.
    static double along(const PlacedItem& item, double x, double y);

    const PlacedLayout& layout;
    ViewState& state;
    Instrument& instrument;
    EditSink& sink;
    int dragged = -1;       // item being dragged or held
    double anchor = 0;      // the pointer along the drag axis when the value was anchor_value
    double anchor_value = 0;
    unsigned drag_modifiers = 0;
};

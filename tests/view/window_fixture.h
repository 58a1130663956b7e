#pragma once

// The window of the test generator (window_generator.h), placed at a scale,
// without X: its instrument, layout, view state and a sink that records
// every edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_sink.h"
#include "instrument.h"
#include "placed_layout.h"
#include "view_interaction.h"
#include "view_state.h"

struct RecordedEdit {
    enum Kind { begin, value, end } kind;
    int parameter;
    float normalised = 0;
    bool operator==(const RecordedEdit& other) const
    {
        return kind == other.kind && parameter == other.parameter && normalised == other.normalised;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedEdit& edit)
{
    static const char* const kinds[] = {"begin", "value", "end"};
    return out << kinds[edit.kind] << " " << edit.parameter << " " << edit.normalised;
}

class RecordingSink : public EditSink {
public:
    void begin_edit(int parameter) override { edits.push_back({RecordedEdit::begin, parameter}); }
    void edit(int parameter, float normalised) override { edits.push_back({RecordedEdit::value, parameter, normalised}); }
    void end_edit(int parameter) override { edits.push_back({RecordedEdit::end, parameter}); }
    std::vector<RecordedEdit> edits;
};

class WindowFixture {
public:
    explicit WindowFixture(double scale = 1.0)
        : layout(place_layout(instrument.layout(), instrument, scale)), state(layout), interaction(layout, state, instrument, sink)
    {
    }

    // The placed item of a label (a control's, a group's), failing the test without one.
    const PlacedItem& item(const std::string& label) const
    {
        for (const PlacedItem& placed : layout.items)
            if (placed.label == label) return placed;
        ADD_FAILURE() << "no item " << label;
        return layout.items.front();
    }
    int parameter(const std::string& label) const { return item(label).parameter; }

    static double centre_x(const Rect& r) { return r.x + r.width / 2; }
    static double centre_y(const Rect& r) { return r.y + r.height / 2; }

    // Shows the tab page holding the item.
    void show(const PlacedItem& placed)
    {
        for (const auto& [group, page] : placed.shown_on) state.pages[static_cast<size_t>(group)] = page;
    }

    Instrument instrument{48000.0};
    RecordingSink sink;
    PlacedLayout layout;
    ViewState state;
    ViewInteraction interaction;
};

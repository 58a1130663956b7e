/*
 * Makes the calls a generator uses to describe its interface and inspects the element records,
 * port numbers and metadata that the collector builds from them. Each box or control call appends
 * one element, and an element without a port has -1. The constructor argument is the number of
 * voices: when it is not zero, the freq, gain and gate inputs are held back from the ports.
 * Metadata waits for the next element and is filed under that element's index.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "collector.h"

namespace {

// Used for their addresses; no test here looks at the contents.
float cells[8];

TEST(Collector, NumbersControlsInCallOrderAndSkipsBoxes)
{
    VSTUI ui(0);
    ui.openVerticalBox("box");
    ui.addButton("gate", &cells[0]);
    ui.addHorizontalSlider("freq", &cells[1], 200, 40, 2000, 0.01f);
    ui.addVerticalBargraph("meter", &cells[2], -1, 1);
    ui.closeBox();

    ASSERT_EQ(ui.elem_count, 5);
    EXPECT_EQ(ui.port_count, 3);
    // Boxes use up an element index but no port number, so "freq" is element 2 yet port 1.
    const int expected_ports[] = {-1, 0, 1, 2, -1};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(ui.elems[j].port, expected_ports[j]) << j;
    EXPECT_EQ(ui.elems[4].label, nullptr);
    EXPECT_EQ(ui.elems[4].kind, ui_close_box);
    EXPECT_EQ(ui.elems[0].value_ptr, nullptr);
}

TEST(Collector, ValueFieldsByKind)
{
    VSTUI ui(0);
    ui.addButton("b", &cells[0]);
    ui.addCheckButton("c", &cells[1]);
    ui.addNumEntry("n", &cells[2], 3, 1, 9, 0.5f);
    ui.addHorizontalBargraph("h", &cells[3], -2, 2);

    // Buttons take no range from the caller and are recorded as 0..1 in steps of 1. Bargraphs are
    // outputs, so their initial value and step are recorded as 0.
    struct Expected {
        ui_elem_type_t kind;
        float init, min, max, step;
    } expected[] = {
        {ui_button, 0, 0, 1, 1},
        {ui_check_button, 0, 0, 1, 1},
        {ui_num_entry, 3, 1, 9, 0.5f},
        {ui_horizontal_bargraph, 0, -2, 2, 0},
    };
    for (int j = 0; j < 4; ++j) {
        const ui_elem_record_t& e = ui.elems[j];
        EXPECT_EQ(e.kind, expected[j].kind) << j;
        EXPECT_EQ(e.value_ptr, &cells[j]) << j;
        EXPECT_EQ(e.init, expected[j].init) << j;
        EXPECT_EQ(e.min, expected[j].min) << j;
        EXPECT_EQ(e.max, expected[j].max) << j;
        EXPECT_EQ(e.step, expected[j].step) << j;
    }
}

TEST(Collector, VoiceModeTakesOnlyTheFirstInputOfEachVoiceLabel)
{
    VSTUI ui(4);
    ui.addHorizontalBargraph("gate", &cells[0], 0, 1);  // an output keeps its port
    ui.addButton("gate", &cells[1]);
    ui.addButton("gate", &cells[2]);
    ui.addHorizontalSlider("Gain", &cells[3], 0, 0, 1, 0.1f);
    ui.addHorizontalSlider("gain", &cells[4], 0, 0, 1, 0.1f);
    ui.addNumEntry("freq", &cells[5], 0, 0, 1, 0.1f);

    // The first "gate" button is taken for the voices, and the second gets port 1 like an ordinary
    // control. "Gain" gets port 2 because labels match by exact case, while "gain" and "freq" are
    // taken.
    const int expected_ports[] = {0, -1, 1, 2, -1, -1};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(ui.elems[j].port, expected_ports[j]) << j;
    EXPECT_EQ(ui.port_count, 3);
    EXPECT_TRUE(ui.freq_taken && ui.gain_taken && ui.gate_taken);
}

TEST(Collector, WithoutVoicesEveryControlGetsAPort)
{
    VSTUI ui(0);
    ui.addNumEntry("freq", &cells[0], 0, 0, 1, 0.1f);
    ui.addHorizontalSlider("gain", &cells[1], 0, 0, 1, 0.1f);
    ui.addButton("gate", &cells[2]);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(ui.elems[j].port, j);
}

TEST(Collector, MetadataBelongsToTheNextElement)
{
    VSTUI ui(0);
    ui.declare(nullptr, "tooltip", "the box");
    ui.openVerticalBox("box");
    ui.declare(&cells[0], "unit", "Hz");
    ui.declare(&cells[0], "unit", "kHz");
    ui.declare(&cells[0], "midi", "ctrl 7");
    ui.addHorizontalSlider("s", &cells[0], 0, 0, 1, 0.1f);
    ui.closeBox();
    ui.declare(nullptr, "after", "the last element");

    ASSERT_EQ(ui.elem_meta.count(0), 1u);
    EXPECT_STREQ(ui.elem_meta.at(0)[0].second, "the box");
    const ui_meta_list_t& slider = ui.elem_meta.at(1);
    // Repeated keys are all kept in the order declared: two "unit" entries and one "midi".
    // last_meta() searches for the latest, hence "kHz".
    ASSERT_EQ(slider.size(), 3u);
    EXPECT_STREQ(slider[0].second, "Hz");
    EXPECT_STREQ(slider[2].first, "midi");
    EXPECT_STREQ(ui.last_meta(1, "unit"), "kHz");
    EXPECT_EQ(ui.last_meta(1, "Unit"), nullptr);
    EXPECT_EQ(ui.last_meta(2, "unit"), nullptr);
    // The slider's box closes as element 2, so this entry waits under index 3.
    EXPECT_EQ(ui.elem_meta.count(3), 1u);  // declared past the end: never read
}

}  // namespace

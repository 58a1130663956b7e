// Meters hold their highest value for a moment, then follow the value.

#include <gtest/gtest.h>

#include <vector>

#include "meter_peaks.h"
#include "window_fixture.h"

namespace {

class MeterPeaks : public ::testing::Test, public WindowFixture {
protected:
    // One block rendered with "Level" at `level`, a note held so that a
    // voice renders: the meters show it.
    void render_level(double level)
    {
        instrument.set_value(parameter("Level"), level);
        float* outputs[2] = {left.data(), right.data()};
        static const unsigned char note_on[] = {0x90, 60, 100};
        const BlockEvent note = BlockEvent::midi_message(0, note_on, 3);
        instrument.process(static_cast<int>(left.size()), nullptr, outputs, &note, note_held ? 0 : 1);
        note_held = true;
    }
    bool note_held = false;
    double held(const std::string& label) const
    {
        for (size_t i = 0; i < layout.items.size(); ++i)
            if (layout.items[i].label == label) return state.held_peaks[i];
        return -1;
    }

    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
};

TEST_F(MeterPeaks, HoldTheHighestValueThenFallToTheValue)
{
    instrument.activate(48000.0, 64);
    struct Step {
        double level;
        double now;
        double held;      // both meters' held fraction afterwards
        bool moved;       // whether the held peaks moved
    };
    const double hold = meter_peak_hold_seconds;
    for (const Step& step : {Step{0.5, 0, 0.5, true}, Step{0.8, 0.1, 0.8, true}, Step{0.2, 0.2, 0.8, false},
                             Step{0.3, 0.1 + hold - 0.01, 0.8, false}, Step{0.3, 0.1 + hold + 0.01, 0.3, true},
                             Step{0.3, 5, 0.3, false}, Step{0.1, 5 + hold + 1, 0.1, true}}) {
        render_level(step.level);
        const std::vector<int> moved = hold_meter_peaks(layout, state, instrument, step.now);
        EXPECT_NEAR(held("Peak"), step.held, 1e-6) << "at " << step.now;
        EXPECT_NEAR(held("Meter"), step.held, 1e-6) << "at " << step.now;
        EXPECT_EQ(moved.size(), step.moved ? 2u : 0u) << "at " << step.now;
    }
}

}  // namespace

// The polyphonic edition's voice record under any MIDI a keyboard, a
// sequencer or a broken cable may send: its invariants hold after every
// message and every block, and every sample is finite.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine.h"
#include "instrument.h"
#include "voice_invariants.h"

namespace {

// Sends up to seven random messages per step, each in a block of 0 frames and followed by a check
// of the voice record, so a fault is pinned to the message that caused it. Then a random block is
// rendered and checked.
TEST(PolyEditionVoices, RandomMidiKeepsTheVoiceRecordWhole)
{
    Instrument instrument(48000);
    ASSERT_TRUE(instrument.has_voices());
    // The random polyphony below, 1 .. 8, relies on this limit.
    EXPECT_EQ(instrument.engine_state().voice_limit, 8);
    instrument.activate(48000, 512);
    std::mt19937 random(7);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    const int polyphony = instrument.control_parameter_count();

    for (int step = 0; step < 3000; ++step) {
        const int messages = static_cast<int>(random() % 8);
        for (int m = 0; m < messages; ++m) {
            // Status bytes from 0x80 to 0xEF: every kind of channel message on every channel, but
            // no system messages.
            unsigned char bytes[3] = {static_cast<unsigned char>(0x80 | (random() % 0x70)),
                                      static_cast<unsigned char>(random() % 128),
                                      static_cast<unsigned char>(random() % 128)};
            if (random() % 4 == 0) bytes[0] = static_cast<unsigned char>(0x90 | (random() % 3));  // more notes
            // Sets the top bit, which a MIDI data byte never has, to imitate a damaged message.
            if (random() % 50 == 0) bytes[1] |= 0x80;  // not MIDI data
            const BlockEvent message = BlockEvent::midi_message(0, bytes, 3);
            instrument.process(0, nullptr, nullptr, &message, 1);
            const std::string faults = voice_record_faults(instrument.engine_state());
            ASSERT_TRUE(faults.empty()) << "step " << step << ": " << faults;
        }
        if (random() % 20 == 0) {
            // A tuning message of 21 bytes: eight of header, twelve random ones, one for each note
            // of the octave, and the end mark 0xF7.
            std::vector<unsigned char> tuning = {0xF0, static_cast<unsigned char>(0x7E + random() % 2), 0, 0x08, 0x08,
                                                 0x03, 0x7F, 0x7F};
            for (int i = 0; i < 12; ++i) tuning.push_back(static_cast<unsigned char>(random() % 128));
            tuning.push_back(0xF7);
            const BlockEvent dump = BlockEvent::sysex_message(0, tuning.data(), static_cast<int>(tuning.size()));
            instrument.process(0, nullptr, nullptr, &dump, 1);
        }
        if (random() % 100 == 0) instrument.set_value(polyphony, static_cast<double>(1 + random() % 8));
        // Lengths from 0 to 512, the size of the buffers and the longest block announced to
        // activate().
        instrument.process(static_cast<int>(random() % 513), nullptr, outputs);
        const std::string faults = voice_record_faults(instrument.engine_state());
        ASSERT_TRUE(faults.empty()) << "after block " << step << ": " << faults;
        for (float x : left) ASSERT_TRUE(std::isfinite(x)) << "block " << step;
    }
}

}  // namespace

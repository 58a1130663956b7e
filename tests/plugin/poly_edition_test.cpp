// The polyphonic edition played from MIDI, against the edition played by its
// "freq" and "gate" parameters: a voice is the generator at its note's pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "module_tunings.h"

namespace {

constexpr int block = 256;
constexpr int controls = 14;  // the generator's 16 but "freq" and "gate"
constexpr int polyphony = controls, tuning = controls + 1;
constexpr int mono_freq = 12, mono_gate = 13;

using Samples = std::vector<float>;

// A voice's pitch as the voices compute it: note plus tuning and bend in
// semitones (single precision), then 440 * 2^((x - 69) / 12).
float voice_pitch(int note, float semitones)
{
    const float x = static_cast<float>(note) + semitones;
    return static_cast<float>(std::exp2((static_cast<double>(x) + -69.0) * (1.0 / 12.0)) * 440.0);
}

// The edition without voices, playing one held note at exactly `pitch`: its
// state holds the value as stored.
struct HeldNote {
    TestHost host{ORVEK_MODULE_PATH};
    explicit HeldNote(float pitch)
    {
        std::vector<unsigned char> state = host.chunk();
        float values[16];
        std::memcpy(values, state.data(), sizeof values);
        values[mono_freq] = pitch;
        values[mono_gate] = 1.0f;
        std::memcpy(state.data(), values, sizeof values);
        host.set_chunk(state);
        host.resume(48000.0f, block);
    }
};

class PolyEdition : public ::testing::Test {
protected:
    PluginHost poly{POLY_EDITION_PATH};
    Samples left, right;

    void SetUp() override
    {
        ASSERT_NE(poly.effect, nullptr);
        poly.resume(48000.0f, block);
    }
    void note_on(unsigned char note, unsigned char channel = 0) { poly.midi(0x90 | channel, note, 100); }
    void note_off(unsigned char note, unsigned char channel = 0) { poly.midi(0x80 | channel, note, 0); }
    void render() { poly.render(left, right, block); }

    // The next `blocks` blocks equal the sum of the held notes, voice by voice.
    void expect_sum_of(std::vector<HeldNote*> notes, int blocks)
    {
        Samples note_left, note_right;
        for (int b = 0; b < blocks; ++b) {
            render();
            Samples sum_left(block, 0.0f), sum_right(block, 0.0f);
            for (HeldNote* note : notes) {
                note->host.render(note_left, note_right, block);
                for (int s = 0; s < block; ++s) {
                    sum_left[static_cast<size_t>(s)] += note_left[static_cast<size_t>(s)];
                    sum_right[static_cast<size_t>(s)] += note_right[static_cast<size_t>(s)];
                }
            }
            ASSERT_EQ(left, sum_left) << "block " << b;
            ASSERT_EQ(right, sum_right) << "block " << b;
        }
    }
};

float peak(const Samples& samples)
{
    float p = 0.0f;
    for (float x : samples) p = std::max(p, std::fabs(x));
    return p;
}

TEST_F(PolyEdition, IsAnInstrumentWithVoices)
{
    EXPECT_TRUE(poly.effect->flags & effFlagsIsSynth);
    EXPECT_EQ(poly.effect->numParams, controls + 2);
    EXPECT_EQ(poly.text(effGetEffectName), "Morvandel_42qx Poly");
    EXPECT_EQ(poly.name(0), "Ctrl Value IN (Ctrl 1)");
    EXPECT_EQ(poly.name(11), "Torque");
    EXPECT_EQ(poly.name(12), "index");
    EXPECT_EQ(poly.name(polyphony), "polyphony");
    EXPECT_EQ(poly.display(polyphony), "4 voices");
    EXPECT_EQ(poly.name(tuning), "tuning");
}

// Sent after resume and before the first block, the note sounds from that
// block on.
TEST_F(PolyEdition, OneNoteIsTheGeneratorAtItsPitch)
{
    note_on(69);
    HeldNote a440(440.0f);
    expect_sum_of({&a440}, 40);
    EXPECT_GT(peak(left), 0.05f);
}

TEST_F(PolyEdition, ChordIsTheSumOfItsVoices)
{
    for (const int note : {60, 64, 67}) note_on(static_cast<unsigned char>(note));
    HeldNote c(voice_pitch(60, 0)), e(voice_pitch(64, 0)), g(voice_pitch(67, 0));
    expect_sum_of({&c, &e, &g}, 40);
}

TEST_F(PolyEdition, PitchBendAtTheTopRaisesByTwoSemitones)
{
    poly.midi(0xE0, 0x7F, 0x7F);
    note_on(69);
    HeldNote bent(voice_pitch(69, (2.0f * (1.0f / 8192)) * 8191.0f));
    expect_sum_of({&bent}, 20);
}

TEST_F(PolyEdition, SelectedTuningRetunesTheNextNote)
{
    ASSERT_TRUE(poly.type_in(tuning, "2"));
    EXPECT_EQ(poly.display(tuning), "2 beta");
    note_on(69);
    HeldNote tuned(voice_pitch(69, static_cast<float>(20 * 0.01)));
    expect_sum_of({&tuned}, 20);
}

// With two voices, C, E and G: G takes the voice of C, the oldest. A
// note-off for C then changes nothing; one for E releases it.
TEST_F(PolyEdition, MoreNotesThanItsPolyphonyStealTheOldest)
{
    PluginHost twin(POLY_EDITION_PATH);
    twin.resume(48000.0f, block);
    Samples twin_left, twin_right;
    for (PluginHost* host : {&poly, &twin}) {
        ASSERT_TRUE(host->type_in(polyphony, "2"));
        host->render(left, right, block);  // takes effect with a block, every voice free
        for (const int note : {60, 64, 67}) {
            host->midi(0x90, static_cast<unsigned char>(note), 100);
            host->render(left, right, block);
        }
    }
    note_off(60);
    for (int b = 0; b < 20; ++b) {
        render();
        twin.render(twin_left, twin_right, block);
        ASSERT_EQ(left, twin_left) << "block " << b;
    }
    note_off(64);
    bool released = false;
    for (int b = 0; b < 20; ++b) {
        render();
        twin.render(twin_left, twin_right, block);
        released = released || left != twin_left;
    }
    EXPECT_TRUE(released);
}

// A drum hit or a grace note: on and off in one batch still sound.
TEST_F(PolyEdition, NoteOffInTheSameBatchStillSounds)
{
    VstEventList both;
    both.midi(0x90, 72, 100);
    both.midi(0x80, 72, 0);
    poly.send(both);
    Samples heard;
    for (int b = 0; b < 20; ++b) {
        render();
        heard.insert(heard.end(), left.begin(), left.end());
    }
    EXPECT_GT(peak(heard), 0.01f);
}

// A "polyphony" set just before a note, in the same block: the change takes
// effect first, and the note sounds on the voices it asks for.
TEST_F(PolyEdition, NoteWithAPolyphonyChangeInItsBlockSounds)
{
    ASSERT_TRUE(poly.type_in(polyphony, "6"));
    note_on(69);
    HeldNote a440(440.0f);
    expect_sum_of({&a440}, 20);
    EXPECT_GT(peak(left), 0.05f);
}

TEST_F(PolyEdition, RandomMidiGivesOnlyFiniteSamples)
{
    std::mt19937 random(42);
    for (int b = 0; b < 400; ++b) {
        VstEventList events;
        const int count = static_cast<int>(random() % 6);
        for (int e = 0; e < count; ++e) {
            const auto status = static_cast<unsigned char>(0x80 | (random() % 0x70));
            events.midi(status, static_cast<unsigned char>(random() % 128), static_cast<unsigned char>(random() % 128));
        }
        if (random() % 16 == 0) {
            std::vector<unsigned char> message = {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F};
            for (int i = 0; i < 12; ++i) message.push_back(static_cast<unsigned char>(random() % 128));
            message.push_back(0xF7);
            events.sysex(message);
        }
        if (!events.empty()) poly.send(events);
        poly.render(left, right, static_cast<VstInt32>(1 + random() % 512));
        for (const Samples* channel : {&left, &right})
            for (float x : *channel) ASSERT_TRUE(std::isfinite(x)) << "block " << b;
    }
}

}  // namespace

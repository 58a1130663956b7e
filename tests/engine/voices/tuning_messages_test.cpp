/*
 * Checks how MIDI scale/octave tuning messages change the per-channel tuning tables and the pitch
 * of voices. Messages are built byte by byte and handed to process_sysex; octave_tuning and the
 * frequency controls are then read directly, with no audio block rendered. A table holds one
 * offset in semitones for each of 12 pitch classes on each of 16 channels. Real-time messages
 * (0x7F) also retune voices already sounding, while non-real-time ones (0x7E) leave those until
 * their channel is next retuned.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine.h"

namespace {

using Bytes = std::vector<unsigned char>;

enum class Framing { none, start_only, both };

// A scale/octave tuning message: 12 tuning bytes give the 1-byte form, 24
// (pairs) the 2-byte form.
Bytes octave_message(unsigned char kind, std::array<unsigned char, 3> mask, const Bytes& tuning,
                     Framing framing = Framing::both)
{
    Bytes m;
    if (framing != Framing::none) m.push_back(0xF0);
    const unsigned char form = tuning.size() == 24 ? 0x09 : 0x08;
    // The body is 7 header bytes, m[0] to m[6], then the tuning: 7 + 12 = 19 bytes or 7 + 24 = 31.
    // With F0 in front each index moves up by one, so m[3] sits at position 4 of the framed
    // message.
    m.insert(m.end(), {kind, 0x00, 0x08, form, mask[0], mask[1], mask[2]});
    m.insert(m.end(), tuning.begin(), tuning.end());
    if (framing == Framing::both) m.push_back(0xF7);
    return m;
}

constexpr std::array<unsigned char, 3> all_channels{0x7F, 0x7F, 0x7F};
// 0x50 - 0x40 = 16 cents, or 0.16 semitones, for all twelve pitch classes.
const Bytes sixteen_cents(12, 0x50);

Bytes with_byte(Bytes m, size_t at, unsigned char value)
{
    m[at] = value;
    return m;
}

// Frequency of note 69 raised by `semitones`, as the voice layer computes it.
float a440_raised(float semitones)
{
    // The sum is taken in float before it is widened to double, so that the rounding matches and
    // the tests can compare frequencies exactly.
    return static_cast<float>(std::exp2((static_cast<double>(69.0f + semitones) - 69.0) / 12.0) * 440.0);
}

class TuningMessages : public ::testing::Test {
protected:
    VSTPlugin engine{8, 44100};
    // Bound to engine's voice record, so it must stay declared after engine: members are
    // initialised in order of declaration.
    VoiceData& vd = *engine.vd;

    void send(Bytes m) { engine.process_sysex(m.data(), static_cast<int>(m.size())); }
    int note_on(unsigned char ch, unsigned char note)
    {
        unsigned char event[4] = {static_cast<unsigned char>(0x90 | ch), note, 100, 0};
        engine.process_midi(event, 4);
        return vd.note_voice[ch][note];
    }
    float freq(int voice) const { return *engine.ui[voice]->elems[engine.freq_elem].value_ptr; }

    // What a tuning message may change: the tables and the voices' pitch.
    std::vector<float> tuning_state() const
    {
        std::vector<float> state(&vd.octave_tuning[0][0], &vd.octave_tuning[0][0] + 16 * 12);
        for (int i = 0; i < engine.n_instances; ++i) state.push_back(freq(i));
        return state;
    }
};

TEST_F(TuningMessages, RealTimeMessageRetunesSoundingVoicesAtOnce)
{
    // Note 69 is pitch class 69 % 12 = 9, hence the index 9 into the tables below.
    const int on_channel_0 = note_on(0, 69);
    const int on_channel_9 = note_on(9, 69);
    ASSERT_EQ(freq(on_channel_0), 440.0f);

    send(octave_message(0x7F, all_channels, sixteen_cents));
    for (const auto& channel : vd.octave_tuning)
        for (float offset : channel) ASSERT_FLOAT_EQ(offset, 0.16f);
    // The expected pitch is built from the stored offset, not from 0.16f, because the stored value
    // may differ in its last bits and this comparison is exact.
    EXPECT_EQ(freq(on_channel_0), a440_raised(vd.octave_tuning[0][9]));
    EXPECT_EQ(freq(on_channel_9), a440_raised(vd.octave_tuning[9][9]));
    EXPECT_GT(freq(on_channel_9), 440.0f);

    // Back to equal temperament on every channel.
    Bytes equal_temperament = {0xF0, 0x7F, 0x00, 0x08, 0x08, 0x7F, 0x7F, 0x7F};
    equal_temperament.insert(equal_temperament.end(), 12, 0x40);
    equal_temperament.push_back(0xF7);
    ASSERT_EQ(equal_temperament.size(), 21u);
    send(equal_temperament);
    for (const auto& channel : vd.octave_tuning)
        for (float offset : channel) ASSERT_EQ(offset, 0.0f);
    EXPECT_EQ(freq(on_channel_0), 440.0f);
    EXPECT_EQ(freq(on_channel_9), 440.0f);
}

TEST_F(TuningMessages, RealTimeMessageRetunesOnlyTheSelectedChannels)
{
    const int selected = note_on(0, 69);
    const int other = note_on(1, 69);
    send(octave_message(0x7F, {0x00, 0x00, 0x01}, sixteen_cents));
    EXPECT_GT(freq(selected), 440.0f);
    EXPECT_EQ(freq(other), 440.0f);
    EXPECT_EQ(vd.octave_tuning[1][9], 0.0f);
}

TEST_F(TuningMessages, NonRealTimeMessageChangesOnlyTheTables)
{
    const int sounding = note_on(0, 69);
    send(octave_message(0x7E, all_channels, sixteen_cents));
    EXPECT_FLOAT_EQ(vd.octave_tuning[0][9], 0.16f);
    EXPECT_EQ(freq(sounding), 440.0f);

    const int later = note_on(1, 69);
    EXPECT_EQ(freq(later), a440_raised(vd.octave_tuning[1][9]));

    // The next retune of the channel, here a centred bend, applies the table.
    unsigned char centre_bend[4] = {0xE0, 0x00, 0x40, 0};
    // Data bytes 0x00 and 0x40 combine to 64 * 128 = 8192, the centre of the 14-bit bend range, so
    // the rise in pitch comes from the table alone.
    engine.process_midi(centre_bend, 4);
    EXPECT_EQ(freq(sounding), a440_raised(vd.octave_tuning[0][9]));
}

TEST(TuningMessageFraming, AcceptedWithOrWithoutFramingBytes)
{
    const struct {
        Framing framing;
        size_t size;
    } cases[] = {{Framing::none, 19}, {Framing::start_only, 20}, {Framing::both, 21}};
    for (const auto& c : cases) {
        // A fresh engine for each framing, so a table filled by one case cannot make the next one
        // pass.
        VSTPlugin engine(8, 44100);
        Bytes m = octave_message(0x7F, all_channels, sixteen_cents, c.framing);
        ASSERT_EQ(m.size(), c.size);
        engine.process_sysex(m.data(), static_cast<int>(m.size()));
        EXPECT_FLOAT_EQ(engine.vd->octave_tuning[15][11], 0.16f) << c.size << " bytes";
    }
}

// The mask spreads 16 channel bits over three bytes: m[4] bits 0-1 are channels 14-15, m[5] bits
// 0-6 are channels 7-13 and m[6] bits 0-6 are channels 0-6. So 0x40, bit 6, means channel 13 in
// m[5] and channel 6 in m[6].
TEST_F(TuningMessages, ChannelMaskSelectsChannels)
{
    const struct {
        std::array<unsigned char, 3> mask;
        uint32_t channels;  // bit c: channel c
    } cases[] = {
        {{0x00, 0x00, 0x01}, 1u << 0},
        {{0x02, 0x00, 0x00}, 1u << 15},
        {{0x00, 0x01, 0x00}, 1u << 7},
        {{0x01, 0x00, 0x00}, 1u << 14},
        {{0x00, 0x40, 0x40}, (1u << 13) | (1u << 6)},
        {{0x7C, 0x00, 0x00}, 0},  // m[4] above bit 1 selects nothing
        {all_channels, 0xFFFF},
    };
    for (const auto& c : cases) {
        send(octave_message(0x7E, c.mask, sixteen_cents));
        for (int ch = 0; ch < 16; ++ch) {
            if ((c.channels >> ch) & 1)
                EXPECT_FLOAT_EQ(vd.octave_tuning[ch][0], 0.16f) << "mask " << c.channels << ", channel " << ch;
            else
                EXPECT_EQ(vd.octave_tuning[ch][0], 0.0f) << "mask " << c.channels << ", channel " << ch;
        }
        // A message leaves unselected channels as they were, so all tables go back to zero before
        // the next mask is tried.
        send(octave_message(0x7E, all_channels, Bytes(12, 0x40)));
    }
}

// The offset is (byte - 0x40) / 100 semitones: 0x00 gives -64 cents, 0x7F gives +63, and 0xFF
// gives 255 - 64 = 191.
TEST_F(TuningMessages, OneByteFormCountsCentsFrom0x40)
{
    const struct {
        unsigned char byte;
        float semitones;
    } cases[] = {
        {0x00, -0.64f}, {0x40, 0.0f}, {0x41, 0.01f}, {0x7F, 0.63f},
        {0xFF, 1.91f},  // not range-checked: only a larger offset
    };
    for (const auto& c : cases) {
        send(octave_message(0x7E, all_channels, with_byte(Bytes(12, 0x40), 9, c.byte)));
        EXPECT_FLOAT_EQ(vd.octave_tuning[4][9], c.semitones) << int{c.byte};
        EXPECT_EQ(vd.octave_tuning[4][8], 0.0f);
        EXPECT_EQ(vd.octave_tuning[4][10], 0.0f);
    }
}

// The offset is (msb * 128 + lsb - 8192) / 8192 semitones. For 0x60, 0x00 that is (12288 - 8192) /
// 8192 = 0.5. These fractions are exact in float, so EXPECT_EQ can be used.
TEST_F(TuningMessages, TwoByteFormCountsFractionsOfASemitoneFrom0x4000)
{
    const struct {
        unsigned char msb, lsb;
        float semitones;
    } cases[] = {
        {0x60, 0x00, 0.5f}, {0x40, 0x00, 0.0f}, {0x40, 0x01, 1.0f / 8192},
        {0x00, 0x00, -1.0f}, {0x7F, 0x7F, 8191.0f / 8192},
    };
    for (const auto& c : cases) {
        Bytes pairs;
        for (int i = 0; i < 12; ++i) pairs.insert(pairs.end(), {0x40, 0x00});
        // Pair i fills bytes 2i and 2i + 1, so pitch class 9 is at 18 and 19.
        pairs[2 * 9] = c.msb;
        pairs[2 * 9 + 1] = c.lsb;
        const Bytes m = octave_message(0x7E, all_channels, pairs);
        ASSERT_EQ(m.size(), 33u);
        send(m);
        EXPECT_EQ(vd.octave_tuning[4][9], c.semitones) << int{c.msb} << "," << int{c.lsb};
        EXPECT_EQ(vd.octave_tuning[4][8], 0.0f);
        EXPECT_EQ(vd.octave_tuning[4][10], 0.0f);
    }
}

TEST_F(TuningMessages, TwoByteRealTimeMessageRetunesByHalfASemitone)
{
    const int sounding = note_on(2, 69);
    Bytes pairs;
    for (int i = 0; i < 12; ++i) pairs.insert(pairs.end(), {0x60, 0x00});
    send(octave_message(0x7F, all_channels, pairs));
    EXPECT_EQ(freq(sounding), a440_raised(0.5f));
}

TEST_F(TuningMessages, EachPitchClassTakesItsOwnByte)
{
    Bytes tuning;
    for (unsigned char i = 0; i < 12; ++i) tuning.push_back(static_cast<unsigned char>(0x40 + i));
    send(octave_message(0x7E, all_channels, tuning));
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(vd.octave_tuning[3][i], 0.01f * static_cast<float>(i)) << i;
}

TEST_F(TuningMessages, OtherMessagesLeaveEverythingUnchanged)
{
    note_on(0, 69);
    note_on(15, 60);
    // This message sets every table and retunes both held notes, so a variant of it that took
    // effect would show in tuning_state().
    const Bytes valid = octave_message(0x7F, all_channels, sixteen_cents);  // F0, m[0..18], F7
    Bytes pairs(24, 0x60);
    const Bytes valid_2byte = octave_message(0x7F, all_channels, pairs);
    Bytes body_18(valid.begin() + 1, valid.end() - 2);
    Bytes body_20(valid.begin() + 1, valid.end() - 1);
    body_20.push_back(0x40);
    Bytes trailing_byte = valid;
    trailing_byte.push_back(0x00);
    Bytes end_without_start(valid.begin() + 1, valid.end());

    // Positions given to with_byte count F0 as 0, so position 4 is the sub-id m[3]; the sizes in
    // the descriptions count the body without its framing.
    const struct {
        const char* what;
        Bytes bytes;
    } messages[] = {
        {"2-byte sub-id in a 19-byte message", with_byte(valid, 4, 0x09)},
        {"1-byte sub-id in a 31-byte message", with_byte(valid_2byte, 4, 0x08)},
        {"single-note change sub-id in a 19-byte message", with_byte(valid, 4, 0x02)},
        {"single-note tuning change", {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x01, 0x45, 0x46, 0x00, 0x00, 0xF7}},
        {"18-byte message", body_18},
        {"20-byte message", body_20},
        {"F7 without F0", end_without_start},
        {"a byte after F7", trailing_byte},
        {"first byte 0x7D", with_byte(valid, 1, 0x7D)},
        {"first byte 0x43", with_byte(valid, 1, 0x43)},
        {"m[2] is 0x09", with_byte(valid, 3, 0x09)},
        {"m[2] is 0x00", with_byte(valid, 3, 0x00)},
        {"only the framing bytes", {0xF0, 0xF7}},
    };
    const std::vector<float> before = tuning_state();
    for (const auto& c : messages) {
        send(c.bytes);
        EXPECT_EQ(tuning_state(), before) << c.what;
    }

    // The valid message, cut short by its size.
    Bytes buffer = valid;
    // The buffer still holds the full valid message, so reading beyond the given size could change
    // the state. Size 1 covers F0 alone; 0 and -21 cover nothing.
    for (const int size : {10, 1, 0, -21}) {
        engine.process_sysex(buffer.data(), size);
        EXPECT_EQ(tuning_state(), before) << "size " << size;
    }
    engine.process_sysex(nullptr, 21);
    EXPECT_EQ(tuning_state(), before) << "null message";
}

}  // namespace

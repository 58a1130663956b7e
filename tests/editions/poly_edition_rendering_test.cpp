// The polyphonic edition skips its resting voices and renders the others side
// by side in groups: the same samples, to the bit, as the edition rendering
// every voice in every block one voice at a time (and as the edition
// rendering every voice in groups), whatever is played, and the voice record
// whole after every block.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "instrument.h"
#include "voice_invariants.h"

namespace {

// Used both to run the instruments and to turn the scenarios' seconds into frames, so that an
// event at 0.5 s falls on frame 24000.
constexpr int rate = 48000;

// One step of what a host sends before a block.
struct Event {
    double at;  // s
    // The raw bytes of one MIDI message, with the channel in the low four bits of the status. All
    // three are 0 in a polyphony change, where nothing reads them.
    unsigned char status, data1, data2;
    int polyphony;  // > 0: a "polyphony" change instead of a message
};

// The 0 in the last field is what marks the event as a message for Pair::send().
Event midi(double at, unsigned char status, unsigned char data1, unsigned char data2)
{
    return Event{at, status, data1, data2, 0};
}

// The number of voices must be above 0: send() would take an event with 0 for a MIDI message with
// a status of 0.
Event polyphony(double at, int voices)
{
    return Event{at, 0, 0, 0, voices};
}

// Events are sent in the order of the list, and the time of each is only the earliest moment for
// it: one that stands behind a later event waits for that event.
struct Scenario {
    const char* name;
    double seconds;
    std::vector<Event> events;
    // Whether released voices reach their rest before the scenario ends.
    bool voices_rest = true;
};

// Notes five semitones apart on the first channel, begun together and released together: three
// notes from 48 are 48, 53 and 58. The highest, first + 5 * (notes - 1), must stay within MIDI's
// 127.
std::vector<Event> chord(int notes, double on, double off, unsigned char first = 48)
{
    std::vector<Event> events;
    for (int k = 0; k < notes; ++k) events.push_back(midi(on, 0x90, static_cast<unsigned char>(first + 5 * k), 100));
    for (int k = 0; k < notes; ++k) events.push_back(midi(off, 0x80, static_cast<unsigned char>(first + 5 * k), 0));
    return events;
}

// Puts one list behind the other without sorting by time, so the earlier events belong in the
// first argument.
std::vector<Event> joined(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Long enough for released voices to die away into their turning rest, then
// notes on them again.
const Scenario scenarios[] = {
    {"OneNote", 9.0, joined({polyphony(0.0, 8)}, joined(chord(1, 0.0, 0.6), chord(1, 8.5, 8.8, 60)))},
    {"TwoNotes", 9.0, joined({polyphony(0.0, 8)}, joined(chord(2, 0.0, 0.6), chord(3, 8.5, 8.7, 55)))},
    {"FourNotes", 9.0, joined({polyphony(0.0, 8)}, joined(chord(4, 0.0, 0.6), chord(1, 8.5, 8.7, 70)))},
    {"EightNotes", 9.0, joined({polyphony(0.0, 8)}, joined(chord(8, 0.0, 0.6), chord(8, 8.5, 8.6, 40))), false},
    {"ChordsOfThreeFiveSixSeven", 4.0,
     joined({polyphony(0.0, 8)},
            joined(joined(chord(3, 0.0, 0.3), chord(5, 0.31, 0.9, 50)),
                   joined(chord(6, 1.0, 1.5, 45), joined(chord(7, 1.6, 2.2, 41), chord(4, 2.0, 3.0, 70)))))},
    {"NotesStartingAndEndingInsideGroups", 3.0,
     {polyphony(0.0, 8), midi(0.0, 0x90, 48, 90), midi(0.0, 0x90, 52, 90), midi(0.0, 0x90, 55, 90),
      midi(0.0, 0x90, 59, 90), midi(0.0, 0x90, 62, 90), midi(0.05, 0x80, 52, 0), midi(0.1, 0x90, 64, 90),
      midi(0.1, 0x80, 59, 0), midi(0.2, 0x90, 67, 90), midi(0.2, 0x90, 71, 90), midi(0.3, 0x80, 48, 0),
      midi(0.3, 0x90, 72, 90), midi(0.31, 0x90, 48, 90), midi(0.6, 0xE0, 0, 0x70), midi(1.0, 0x80, 62, 0),
      midi(1.0, 0x80, 64, 0), midi(1.5, 0x90, 50, 90), midi(2.0, 0xB0, 123, 0)},
     false},
    {"NotesStartingAndEndingApart", 9.0,
     {polyphony(0.0, 8), midi(0.0, 0x90, 60, 90), midi(0.013, 0x90, 64, 90), midi(0.2, 0x80, 60, 0),
      midi(0.21, 0x90, 67, 90), midi(0.5, 0x80, 64, 0), midi(0.9, 0x80, 67, 0), midi(8.4, 0x90, 61, 90),
      midi(8.4, 0x80, 61, 0), midi(8.6, 0x90, 65, 90)}},
    {"Stealing", 9.0,
     {polyphony(0.0, 2), midi(0.0, 0x90, 60, 90), midi(0.1, 0x90, 64, 90), midi(0.2, 0x90, 67, 90),
      midi(0.3, 0x90, 72, 90), midi(0.35, 0x80, 60, 0), midi(0.4, 0x80, 72, 0), midi(0.5, 0x80, 67, 0),
      polyphony(8.0, 8), midi(8.2, 0x90, 50, 90), midi(8.3, 0x90, 52, 90), midi(8.4, 0x90, 53, 90)}},
    {"BendAndTuningPerChannel", 9.0,
     {polyphony(0.0, 8), midi(0.0, 0xB2, 101, 0), midi(0.0, 0xB2, 100, 2), midi(0.0, 0xB2, 6, 66),
      midi(0.0, 0x90, 60, 90), midi(0.0, 0x91, 60, 90), midi(0.0, 0x92, 60, 90), midi(0.1, 0xE1, 0x7F, 0x7F),
      midi(0.3, 0xE1, 0, 0x20), midi(0.6, 0x80, 60, 0), midi(0.6, 0x81, 60, 0), midi(0.6, 0x82, 60, 0),
      midi(7.0, 0xE1, 0, 0x40), midi(8.5, 0x91, 62, 90)}},
    {"Controllers", 9.0,
     {polyphony(0.0, 8), midi(0.0, 0x90, 57, 90), midi(0.0, 0x90, 69, 90), midi(0.2, 0xB0, 1, 20),
      midi(0.4, 0xB0, 1, 127), midi(0.6, 0x80, 57, 0), midi(0.6, 0x80, 69, 0), midi(7.5, 0xB0, 1, 64),
      midi(8.0, 0x90, 45, 90), midi(8.5, 0xB0, 123, 0)}},
    {"PolyphonyChanges", 9.0,
     {polyphony(0.0, 3), midi(0.0, 0x90, 60, 90), midi(0.0, 0x90, 63, 90), polyphony(0.2, 6),
      midi(0.2, 0x90, 66, 90), midi(0.3, 0x90, 69, 90), polyphony(0.5, 1), midi(0.5, 0x90, 72, 90),
      midi(0.7, 0x80, 72, 0), polyphony(7.9, 8), midi(8.0, 0x90, 40, 90), midi(8.0, 0x90, 47, 90)}},
};

// Frames per block: -1 stands for an irregular sequence of block sizes.
const int block_sizes[] = {1, 16, 64, 256, 4096, -1};

// Any size that is not positive selects the irregular sequence, which repeats after 11 blocks:
// block 12 takes entry 1, 7 frames. The 11 must match the length of the array. One entry is 0, a
// block without frames, but a whole round still advances 4176 frames, so a loop that adds up the
// lengths comes to its end. No entry exceeds the 4096 frames the buffers hold.
int block_length(int block_size, long block)
{
    static constexpr int irregular[] = {1, 7, 64, 500, 0, 1, 1228, 199, 63, 65, 2048};
    return block_size > 0 ? block_size : irregular[block % 11];
}

// The edition as a host plays it, the same edition made to render every
// voice in every block one voice at a time, and made to render every voice
// in groups (resting ones among them).
struct Pair {
    // The only one of the three that keeps the engine's own way of rendering, and the one whose
    // voice record is checked.
    Instrument skipping{rate};
    // The reference that both others are compared with.
    Instrument every_voice{rate};
    Instrument every_voice_grouped{rate};
    // Room for 4096 frames, the longest block in use and the length the instruments are activated
    // for. `left` must stay first, since members are initialised in order of declaration and the
    // others copy it.
    std::vector<float> left = std::vector<float>(4096), right = left, every_left = left, every_right = left,
                       grouped_left = left, grouped_right = left;
    // Adds up, over all blocks, the voices at rest when a block begins. The tests use it to prove
    // that there was something to skip; without that, equal samples would say little.
    long voices_skipped = 0;

    // Turns two of the three instruments into references by clearing the engine's per-voice
    // pointers: without `resting` a voice is rendered in every block, and without `grouped` it is
    // rendered by itself.
    Pair()
    {
        const VSTPlugin& engine = every_voice.engine_state();
        const VSTPlugin& grouped_engine = every_voice_grouped.engine_state();
        // Goes through all instances and not just the `nvoices` in use, because a later polyphony
        // change can bring further voices into play. The engine references are const, but the
        // entries their pointers lead to can still be written.
        for (int v = 0; v < engine.n_instances; ++v) {
            engine.resting[v] = nullptr;
            engine.grouped[v] = nullptr;
            grouped_engine.resting[v] = nullptr;
        }
        // Comes after the pointers are cleared, so no instrument is activated or plays a block
        // before its way of rendering is settled.
        for (Instrument* instrument : all()) instrument->activate(rate, 4096);
    }

    // Whatever changes an instrument's state goes through this list. A message or value that
    // reached only one of them would make the samples differ for a reason that has nothing to do
    // with the voices.
    std::vector<Instrument*> all() { return {&skipping, &every_voice, &every_voice_grouped}; }

    // Delivers one event to all three instruments between blocks, so that it takes effect at the
    // first frame of the next one.
    void send(const Event& e)
    {
        for (Instrument* instrument : all()) {
            if (e.polyphony > 0) {
                // The polyphony parameter comes directly after the controls, so their count is its
                // index. The value is a plain number of voices and not a normalised one.
                instrument->set_value(instrument->control_parameter_count(), e.polyphony);
            } else {
                const unsigned char bytes[3] = {e.status, e.data1, e.data2};
                const BlockEvent message = BlockEvent::midi_message(0, bytes, 3);
                // A block of 0 frames hands over the message and renders nothing, which is why it
                // needs no buffers.
                instrument->process(0, nullptr, nullptr, &message, 1);
            }
        }
    }
    // Moves one parameter to the same normalised position, 0 .. 1, in all three.
    void set_normalised(int index, float x)
    {
        for (Instrument* instrument : all()) instrument->set_normalised(index, x);
    }

    // One block of both: the first differing sample, or an empty text.
    std::string render(int n)
    {
        const VSTPlugin& engine = skipping.engine_state();
        // Counted before the block is rendered, since rendering can change which voices rest. This
        // works on `skipping` alone: the constructor set these pointers to null in the other two.
        // A voice that rests through ten blocks counts ten times.
        for (int v = 0; v < engine.nvoices; ++v) voices_skipped += engine.resting[v]->rests() ? 1 : 0;
        float* outputs[2] = {left.data(), right.data()};
        float* every_outputs[2] = {every_left.data(), every_right.data()};
        float* grouped_outputs[2] = {grouped_left.data(), grouped_right.data()};
        // The instrument takes no audio input, hence the null pointer. Each of the three writes to
        // buffers of its own, so the results can be compared afterwards.
        skipping.process(n, nullptr, outputs);
        every_voice.process(n, nullptr, every_outputs);
        every_voice_grouped.process(n, nullptr, grouped_outputs);
        // For a block of 0 frames this is 0, and comparing no bytes finds no difference.
        const size_t bytes = static_cast<size_t>(n) * sizeof(float);
        // Compares bits and not values: 0.0 and -0.0 would count as different, and a NaN with the
        // same bits on both sides as equal.
        if (std::memcmp(left.data(), every_left.data(), bytes) != 0 ||
            std::memcmp(right.data(), every_right.data(), bytes) != 0)
            return "samples differ";
        // Compared with the same reference as above, so if both comparisons hold, all three
        // outputs are identical.
        if (std::memcmp(grouped_left.data(), every_left.data(), bytes) != 0 ||
            std::memcmp(grouped_right.data(), every_right.data(), bytes) != 0)
            return "samples of every voice in groups differ";
        // Reached only when the samples agree; an empty text means that the record has no faults
        // either.
        return voice_record_faults(engine);
    }
};

class PolyEditionRendering : public testing::TestWithParam<std::tuple<Scenario, int>> {};

// Plays one scenario in blocks of one size. Before each block it sends the events that are due,
// then renders the block in all three ways and stops at the first fault.
TEST_P(PolyEditionRendering, SkippingRestingVoicesAndGroupingChangeNoSample)
{
    const Scenario& scenario = std::get<0>(GetParam());
    const int block_size = std::get<1>(GetParam());
    Pair pair;
    // In frames: 9 seconds are 432000. The last block may run past this.
    const long total = static_cast<long>(scenario.seconds * rate);
    size_t next = 0;
    long done = 0;
    for (long block = 0; done < total; ++block) {
        // Can be 0 in the irregular sequence. `done` then stays where it is while `block` moves
        // on, so the next entry follows.
        const int n = block_length(block_size, block);
        // An event is due once its frame is not after the first frame of the block, so block size
        // decides when it is heard: with 4096 frames, an event at 0.1 s, frame 4800, waits for the
        // block that begins at 8192.
        while (next < scenario.events.size() && static_cast<long>(scenario.events[next].at * rate) <= done)
            pair.send(scenario.events[next++]);
        const std::string fault = pair.render(n);
        // Ends the test at the first fault, since later blocks would most likely differ as a
        // consequence.
        ASSERT_EQ(fault, "") << "block " << block << " at frame " << done;
        done += n;
    }
    // Scenarios marked false do not promise that a voice comes to rest, so a count of 0 is no
    // failure for them.
    if (scenario.voices_rest) {
        EXPECT_GT(pair.voices_skipped, 0);
    }
}

// Gives names such as OneNote_Block64 and OneNote_Irregular. The -1 itself could not be used,
// since a minus sign is not allowed in a GoogleTest name.
std::string case_name(const testing::TestParamInfo<std::tuple<Scenario, int>>& info)
{
    const int block_size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" +
           (block_size > 0 ? "Block" + std::to_string(block_size) : std::string("Irregular"));
}

// Each of the 11 scenarios runs with each of the 6 block sizes, which makes 66 tests.
INSTANTIATE_TEST_SUITE_P(Scenarios, PolyEditionRendering,
                         testing::Combine(testing::ValuesIn(scenarios), testing::ValuesIn(block_sizes)), case_name);

// Random MIDI (notes, bends, controllers, polyphony changes) and parameter
// changes in blocks of random lengths.
TEST(PolyEditionRenderingRandom, RandomMidiGivesTheSameSamples)
{
    Pair pair;
    // A fixed seed, so that a failing block comes back when the test is run again.
    std::mt19937 random(11);
    for (int block = 0; block < 4000; ++block) {
        // About one block in three gets messages, up to four of them; the quiet blocks between
        // give voices time to die away.
        const int messages = random() % 3 == 0 ? static_cast<int>(random() % 5) : 0;
        for (int m = 0; m < messages; ++m) {
            // Note-on stands here twice, so two messages in five start a note and one in five ends
            // one.
            const unsigned char kinds[] = {0x90, 0x80, 0x90, 0xE0, 0xB0};
            // The low bits pick one of the first three channels.
            const auto status = static_cast<unsigned char>(kinds[random() % 5] | (random() % 3));
            // A controller message always moves controller 1. The others take 36 .. 83, which is a
            // note for note messages and the low part of the value for a bend.
            const auto data1 = static_cast<unsigned char>(status >= 0xB0 && status < 0xC0 ? 1 : 36 + random() % 48);
            pair.send(midi(0.0, status, data1, static_cast<unsigned char>(random() % 128)));
        }
        if (random() % 200 == 0) pair.send(polyphony(0.0, static_cast<int>(1 + random() % 8)));
        // Picks one of the parameters 0 .. 13 and a position in thousandths, both ends of 0 .. 1
        // included.
        if (random() % 40 == 0)
            pair.set_normalised(static_cast<int>(random() % 14), static_cast<float>(random() % 1001) / 1000.0f);
        // Lengths from 0 to 1024 frames, well within the buffers.
        const std::string fault = pair.render(static_cast<int>(random() % 1025));
        ASSERT_EQ(fault, "") << "block " << block;
    }
    EXPECT_GT(pair.voices_skipped, 0);
}

}  // namespace

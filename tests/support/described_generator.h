#pragma once

#include <utility>
#include <vector>

#include "dsp.h"
#include "meta.h"
#include "ui.h"

// A generator made from a table: its metadata, channel counts and rates and
// its controls, for tests of what the layer does with each shape of
// description. Output c is a source times the mean of the input controls'
// values (0.5 without any), divided by c + 1 so that the channels differ;
// the source is input n-1-c of the n inputs (the channels crossed, so that an
// output written over an input it has not yet read shows), or a sawtooth of
// 100 Hz for an output beyond the inputs. Every output control shows the
// block's peak of output 0.

enum class ControlKind {
    button,
    check_button,
    vertical_slider,
    horizontal_slider,
    num_entry,
    vertical_bargraph,
    horizontal_bargraph,
    sound_file,
};

using MetadataList = std::vector<std::pair<const char*, const char*>>;

struct ControlSpec {
    ControlKind kind;
    const char* label;  // static text, as the interface wants
    float init = 0.0f, min = 0.0f, max = 1.0f, step = 0.0f;  // bargraphs use min and max
    MetadataList metadata = {};
    // The groups (vertical boxes) it is declared in, outermost first.
    std::vector<const char*> groups = {};
};

struct GeneratorSpec {
    MetadataList metadata;
    int inputs;
    int outputs;
    std::vector<ControlSpec> controls;
    int rate = 1;  // of every channel
};

class described_generator : public dsp {
public:
    // spec must outlive the generator.
    explicit described_generator(const GeneratorSpec& spec);

    int getNumInputs() override { return spec.inputs; }
    int getNumOutputs() override { return spec.outputs; }
    int getInputRate(int channel) override { return channel >= 0 && channel < spec.inputs ? spec.rate : -1; }
    int getOutputRate(int channel) override { return channel >= 0 && channel < spec.outputs ? spec.rate : -1; }
    int getSampleRate() override { return sample_rate; }
    void init(int rate) override { instanceInit(rate); }
    void instanceInit(int rate) override;
    void instanceConstants(int rate) override { sample_rate = rate > 0 ? rate : 1; }
    void instanceResetUserInterface() override;
    void instanceClear() override;
    dsp* clone() override { return new described_generator(spec); }
    void metadata(Meta* m) override;
    void buildUserInterface(UI* ui) override;
    void compute(int count, float** inputs, float** outputs) override;

private:
    const GeneratorSpec& spec;
    std::vector<float> cells;  // one per control, in table order
    int sample_rate = 0;
    float phase = 0.0f;
    Soundfile* sound_file = nullptr;
};

// The shapes built as test plug-ins (the table each is made from is in the
// source):
// - MonoTest: an instrument with one output, a button "gate", a number
//   entry "volume" and an output control "peak";
// - QuadTest: an instrument with four outputs and one slider "level";
// - BareTest: an effect with one input, one output and no controls;
// - WideTest: an instrument with two outputs and 300 sliders;
// - MeterTest: a stereo effect with a slider "gain" and an output control
//   "peak", both in the unit "lin", which LV2 does not name;
// - RefusedTest: an effect whose "Drive" starts outside its range, which
//   the layer refuses to build;
// - VoicedTest: an instrument of 4 voices ("freq", "gain", "gate") with a
//   slider "tone" that MIDI controller 1 moves;
// - MappedTest: a stereo effect with a slider "drive" that MIDI controller
//   1 moves;
// - GroupedTest: an instrument whose labels "Level", "Rate" and "Meter"
//   repeat in nested groups, and whose "Tone" declares the symbol
//   "brightness";
// - SoloTest: an instrument of one voice;
// - an unnamed instrument (no "name"), whose name its build gives;
// - RenamedFirst, RenamedNext: two releases of one plug-in whose control
//   "Cutoff" became "Brightness", its declared symbol "cutoff" kept.
#define ORVEK_DESCRIBED_SHAPE(class_name)                              \
    class class_name : public described_generator {                  \
    public:                                                           \
        class_name();                                                 \
        dsp* clone() override { return new class_name(); }            \
    };
ORVEK_DESCRIBED_SHAPE(mono_instrument)
ORVEK_DESCRIBED_SHAPE(quad_instrument)
ORVEK_DESCRIBED_SHAPE(bare_effect)
ORVEK_DESCRIBED_SHAPE(wide_instrument)
ORVEK_DESCRIBED_SHAPE(meter_effect)
ORVEK_DESCRIBED_SHAPE(refused_effect)
ORVEK_DESCRIBED_SHAPE(voiced_instrument)
ORVEK_DESCRIBED_SHAPE(mapped_effect)
ORVEK_DESCRIBED_SHAPE(grouped_instrument)
ORVEK_DESCRIBED_SHAPE(solo_instrument)
ORVEK_DESCRIBED_SHAPE(unnamed_instrument)
ORVEK_DESCRIBED_SHAPE(renamed_first)
ORVEK_DESCRIBED_SHAPE(renamed_next)
#undef ORVEK_DESCRIBED_SHAPE

// The number of sliders of WideTest.
constexpr int wide_instrument_controls = 300;

/*
 * Turns a GeneratorSpec table into a working generator: the table sets the metadata and controls
 * it announces, and one formula in compute makes the sound from the current control values. The
 * cells vector joins the two. buildUserInterface hands out pointers to its elements, values
 * written through them are averaged by compute, and compute writes the peak back into the output
 * controls. instanceInit must run before compute, because the sample rate divides the sawtooth
 * step. The tables further down describe the test shapes, and the constructors at the end bind
 * each class to its table.
 */
#include "described_generator.h"

#include <cmath>
#include <deque>
#include <string>

// cells gets its final size here and is never resized, so the pointers given to the interface stay
// valid for the generator's life. The values are 0 until instanceResetUserInterface loads the
// table's init values.
described_generator::described_generator(const GeneratorSpec& spec_arg)
    : spec(spec_arg), cells(spec_arg.controls.size(), 0.0f)
{
}

void described_generator::instanceInit(int rate)
{
    instanceConstants(rate);
    instanceResetUserInterface();
    instanceClear();
}

void described_generator::instanceResetUserInterface()
{
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = spec.controls[i].init;
}

void described_generator::instanceClear() { phase = 0.0f; }

void described_generator::metadata(Meta* m)
{
    for (const auto& [key, value] : spec.metadata) m->declare(key, value);
}

// Opens and closes a control's groups around that control alone. Neighbours in the same group
// therefore announce it again: two controls in "Osc 1" give two boxes with that label, one after
// the other.
void described_generator::buildUserInterface(UI* ui)
{
    ui->openVerticalBox("described");
    for (size_t i = 0; i < cells.size(); ++i) {
        const ControlSpec& c = spec.controls[i];
        float* cell = &cells[i];
        for (const char* group : c.groups) ui->openVerticalBox(group);
        // Metadata is declared before the control is added, under the same cell address, which is
        // how a Faust interface ties it to the control that follows.
        for (const auto& [key, value] : c.metadata) ui->declare(cell, key, value);
        switch (c.kind) {
        case ControlKind::button: ui->addButton(c.label, cell); break;
        case ControlKind::check_button: ui->addCheckButton(c.label, cell); break;
        case ControlKind::vertical_slider: ui->addVerticalSlider(c.label, cell, c.init, c.min, c.max, c.step); break;
        case ControlKind::horizontal_slider:
            ui->addHorizontalSlider(c.label, cell, c.init, c.min, c.max, c.step);
            break;
        case ControlKind::num_entry: ui->addNumEntry(c.label, cell, c.init, c.min, c.max, c.step); break;
        case ControlKind::vertical_bargraph: ui->addVerticalBargraph(c.label, cell, c.min, c.max); break;
        case ControlKind::horizontal_bargraph: ui->addHorizontalBargraph(c.label, cell, c.min, c.max); break;
        case ControlKind::sound_file: ui->addSoundfile(c.label, "sound.wav", &sound_file); break;
        }
        for (size_t g = 0; g < c.groups.size(); ++g) ui->closeBox();
    }
    ui->closeBox();
}

namespace {

bool is_output(ControlKind kind)
{
    return kind == ControlKind::vertical_bargraph || kind == ControlKind::horizontal_bargraph;
}

}  // namespace

// Sets the level from the input controls, fills the outputs one after another, then stores the
// peak. Output controls are left out of the mean, so the last block's peak does not feed back into
// the level.
void described_generator::compute(int count, float** inputs, float** outputs)
{
    float sum = 0.0f;
    int heard = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (!is_output(spec.controls[i].kind) && spec.controls[i].kind != ControlKind::sound_file) {
            sum += cells[i];
            ++heard;
        }
    // For MonoTest at its initial values this is (0 + 0.5) / 2 = 0.25, as "gate" counts as a
    // control with value 0.
    const float level = heard > 0 ? sum / static_cast<float>(heard) : 0.5f;
    // Phase runs from 0 to 1, so at 48000 Hz the step is 1/480 and a cycle lasts 480 samples.
    const float step = 100.0f / static_cast<float>(sample_rate);
    const float start = phase;
    float peak = 0.0f;
    for (int c = 0; c < spec.outputs; ++c) {
        const float scale = level / static_cast<float>(c + 1);
        // Each output restarts from the same phase, so the channels carry the same sawtooth at
        // different scales. The phase left by the last output starts the next block, which moves
        // it on by count samples however many outputs there are.
        phase = start;
        for (int s = 0; s < count; ++s) {
            // With two inputs, output 0 reads input 1 and output 1 reads input 0. The phase is
            // shifted by 0.5 to centre the sawtooth on zero.
            const float source = c < spec.inputs ? inputs[spec.inputs - 1 - c][s] : phase - 0.5f;
            outputs[c][s] = source * scale;
            if (c == 0) peak = std::fmax(peak, std::fabs(outputs[c][s]));
            phase += step;
            // One subtraction is enough as long as the step is at most 1, that is, at sample rates
            // from 100 Hz.
            if (phase >= 1.0f) phase -= 1.0f;
        }
    }
    // Written after the loops because the peak is complete only then; a block of 0 samples stores
    // 0.
    for (size_t i = 0; i < cells.size(); ++i)
        if (is_output(spec.controls[i].kind)) cells[i] = peak;
}

namespace {

const GeneratorSpec mono_spec{
    {{"name", "MonoTest"}, {"author", "Orvek tests"}, {"version", "1.0.0"}},
    0,
    1,
    {{ControlKind::button, "gate"},
     {ControlKind::num_entry, "volume", 0.5f, 0.0f, 1.0f, 0.01f},
     {ControlKind::horizontal_bargraph, "peak", 0.0f, 0.0f, 1.0f}}};

// The initial level of 0.8 gives the four outputs scales of 0.8, 0.4, about 0.267 and 0.2, so a
// test can tell them apart.
const GeneratorSpec quad_spec{{{"name", "QuadTest"}},
                              0,
                              4,
                              {{ControlKind::horizontal_slider, "level", 0.8f, 0.0f, 1.0f, 0.01f}}};

// Without controls the level is the fixed 0.5, so the output is the input at half its size.
const GeneratorSpec bare_spec{{{"name", "BareTest"}}, 1, 1, {}};

const GeneratorSpec meter_spec{{{"name", "MeterTest"}},
                               2,
                               2,
                               {{ControlKind::horizontal_slider, "gain", 1.0f, 0.0f, 2.0f, 0.01f, {{"unit", "lin"}}},
                                {ControlKind::vertical_bargraph, "peak", 0.0f, 0.0f, 4.0f, 0.0f, {{"unit", "lin"}}}}};

// The initial 12 lies above the maximum of 10.
const GeneratorSpec refused_spec{{{"name", "RefusedTest"}},
                                 2,
                                 2,
                                 {{ControlKind::horizontal_slider, "Drive", 12.0f, 0.0f, 10.0f, 0.1f}}};

// "freq" does not tune the sawtooth, which stays at 100 Hz; it only enters the mean. At the
// initial values the level is (440 + 0.5 + 0 + 0.5) / 4 = 110.25, so samples go far beyond 1.
const GeneratorSpec voiced_spec{{{"name", "VoicedTest"}, {"nvoices", "4"}},
                                0,
                                2,
                                {{ControlKind::horizontal_slider, "freq", 440.0f, 20.0f, 2000.0f, 0.0f},
                                 {ControlKind::horizontal_slider, "gain", 0.5f, 0.0f, 1.0f, 0.0f},
                                 {ControlKind::button, "gate"},
                                 {ControlKind::horizontal_slider, "tone", 0.5f, 0.0f, 1.0f, 0.0f, {{"midi", "ctrl 1"}}}}};

const GeneratorSpec mapped_spec{
    {{"name", "MappedTest"}},
    2,
    2,
    {{ControlKind::horizontal_slider, "drive", 0.5f, 0.0f, 1.0f, 0.0f, {{"midi", "ctrl 1"}}}}};

// The empty braces stand for the metadata, which comes before groups in ControlSpec and has to be
// given by position.
ControlSpec grouped(ControlKind kind, const char* label, std::vector<const char*> groups)
{
    return {kind, label, 0.5f, 0.0f, 1.0f, 0.0f, {}, std::move(groups)};
}

// "Level" occurs four times, so the label alone does not identify a control; its groups are needed
// too. The last two of those differ only in the inner group, "Delay" or "Reverb".
const GeneratorSpec grouped_spec{{{"name", "GroupedTest"}},
                                 0,
                                 2,
                                 {grouped(ControlKind::horizontal_slider, "Level", {"Osc 1"}),
                                  grouped(ControlKind::horizontal_slider, "Rate", {"Osc 1"}),
                                  grouped(ControlKind::horizontal_bargraph, "Meter", {"Osc 1"}),
                                  grouped(ControlKind::horizontal_slider, "Level", {"Osc 2"}),
                                  grouped(ControlKind::horizontal_slider, "Rate", {"Osc 2"}),
                                  grouped(ControlKind::horizontal_bargraph, "Meter", {"Osc 2"}),
                                  grouped(ControlKind::horizontal_slider, "Level", {"Fx", "Delay"}),
                                  grouped(ControlKind::horizontal_slider, "Level", {"Fx", "Reverb"}),
                                  {ControlKind::horizontal_slider, "Tone", 0.5f, 0.0f, 1.0f, 0.0f,
                                   {{"symbol", "brightness"}}, {"Fx"}}}};

const GeneratorSpec solo_spec{{{"name", "SoloTest"}, {"nvoices", "1"}},
                              0,
                              1,
                              {{ControlKind::horizontal_slider, "freq", 440.0f, 20.0f, 2000.0f, 0.0f},
                               {ControlKind::button, "gate"}}};

const GeneratorSpec unnamed_spec{{}, 0, 2, {{ControlKind::horizontal_slider, "level", 0.5f, 0.0f, 1.0f, 0.0f}}};

// Between this table and the next, the control with symbol "cutoff" moves from index 1 to index 0
// and changes its label, so only the symbol links the two.
const GeneratorSpec renamed_first_spec{{{"name", "RenamedFirst"}},
                                       0,
                                       2,
                                       {{ControlKind::horizontal_slider, "Level", 0.5f, 0.0f, 1.0f, 0.0f},
                                        {ControlKind::horizontal_slider, "Cutoff", 0.5f, 0.0f, 1.0f, 0.0f,
                                         {{"symbol", "cutoff"}}}}};
const GeneratorSpec renamed_next_spec{{{"name", "RenamedNext"}},
                                      0,
                                      2,
                                      {{ControlKind::horizontal_slider, "Brightness", 0.5f, 0.0f, 1.0f, 0.0f,
                                        {{"symbol", "cutoff"}}},
                                       {ControlKind::horizontal_slider, "Level", 0.5f, 0.0f, 1.0f, 0.0f}}};

// Sliders "control 1" .. "control 300", each 0 .. 1 from 0.5.
const GeneratorSpec& wide_spec()
{
    static const GeneratorSpec spec = [] {
        // A deque leaves its existing elements in place on push_back. In a vector, growth would
        // move the strings, and the c_str pointers already stored in the table could dangle.
        static std::deque<std::string> labels;  // the interface keeps the pointers
        GeneratorSpec wide{{{"name", "WideTest"}}, 0, 2, {}};
        for (int i = 1; i <= wide_instrument_controls; ++i) {
            labels.push_back("control " + std::to_string(i));
            wide.controls.push_back({ControlKind::vertical_slider, labels.back().c_str(), 0.5f, 0.0f, 1.0f, 0.0f});
        }
        return wide;
    }();
    return spec;
}

}  // namespace

// The base class keeps a reference to the table, so these constructors pass objects with static
// storage, which outlast the generators made while the program runs.
mono_instrument::mono_instrument() : described_generator(mono_spec) {}
quad_instrument::quad_instrument() : described_generator(quad_spec) {}
bare_effect::bare_effect() : described_generator(bare_spec) {}
wide_instrument::wide_instrument() : described_generator(wide_spec()) {}
meter_effect::meter_effect() : described_generator(meter_spec) {}
voiced_instrument::voiced_instrument() : described_generator(voiced_spec) {}
mapped_effect::mapped_effect() : described_generator(mapped_spec) {}
grouped_instrument::grouped_instrument() : described_generator(grouped_spec) {}
solo_instrument::solo_instrument() : described_generator(solo_spec) {}
unnamed_instrument::unnamed_instrument() : described_generator(unnamed_spec) {}
renamed_first::renamed_first() : described_generator(renamed_first_spec) {}
renamed_next::renamed_next() : described_generator(renamed_next_spec) {}
refused_effect::refused_effect() : described_generator(refused_spec) {}

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dsp.h"
#include "meta.h"
#include "ui.h"

// A generator whose description is a recorded list of interface calls,
// replayed in order: for descriptions no table of controls gives (boxes of
// every kind, labelled or not, metadata before any call, texts of any
// bytes). It renders silence; only its description matters.

struct RecordedCall {
    enum class Kind {
        open_tab_box,
        open_horizontal_box,
        open_vertical_box,
        close_box,
        button,
        check_button,
        vertical_slider,
        horizontal_slider,
        num_entry,
        vertical_bargraph,
        horizontal_bargraph,
        declare,  // label: the key; value: its value
    };

    Kind kind;
    std::string label;
    float init = 0.0f, min = 0.0f, max = 1.0f, step = 0.0f;  // bargraphs use min and max
    std::string value = {};
};

struct RecordedDescription {
    std::vector<std::pair<std::string, std::string>> metadata;  // in declaration order
    int inputs = 0;
    int outputs = 0;
    std::vector<RecordedCall> calls;
};

// The description as text, a line for the channels, each metadata entry
// and each call, for the messages of tests.
std::string listing(const RecordedDescription& description);

class recorded_generator : public dsp {
public:
    // description must outlive the generator and its clones: the interface
    // keeps pointers to its texts.
    explicit recorded_generator(const RecordedDescription& description);

    int getNumInputs() override { return description.inputs; }
    int getNumOutputs() override { return description.outputs; }
    int getInputRate(int channel) override { return channel >= 0 && channel < description.inputs ? 1 : -1; }
    int getOutputRate(int channel) override { return channel >= 0 && channel < description.outputs ? 1 : -1; }
    int getSampleRate() override { return sample_rate; }
    void init(int rate) override { instanceInit(rate); }
    void instanceInit(int rate) override;
    void instanceConstants(int rate) override { sample_rate = rate; }
    void instanceResetUserInterface() override;
    void instanceClear() override {}
    dsp* clone() override { return new recorded_generator(description); }
    void metadata(Meta* m) override;
    // A declaration names the cell of the control the next call adds, or
    // none when the next call opens or closes a box.
    void buildUserInterface(UI* ui) override;
    void compute(int count, float** inputs, float** outputs) override;

private:
    const RecordedDescription& description;
    std::vector<float> cells;  // one per call, used by the controls'
    int sample_rate = 0;
};

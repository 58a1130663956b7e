#pragma once

#include "dsp.h"
#include "meta.h"
#include "ui.h"

namespace orvek {

namespace detail {

// Writes each input control's initial value, as the description declares
// it, into the control's cell: a slider's or number entry's `init`, 0 for a
// button or check button. Output controls (bargraphs) are the generator's
// own to write. Allocates nothing.
class initial_values : public UI {
public:
    void openTabBox(const char*) override {}
    void openHorizontalBox(const char*) override {}
    void openVerticalBox(const char*) override {}
    void closeBox() override {}
    void addButton(const char*, float* cell) override { *cell = 0.0f; }
    void addCheckButton(const char*, float* cell) override { *cell = 0.0f; }
    void addVerticalSlider(const char*, float* cell, float init, float, float, float) override { *cell = init; }
    void addHorizontalSlider(const char*, float* cell, float init, float, float, float) override { *cell = init; }
    void addNumEntry(const char*, float* cell, float init, float, float, float) override { *cell = init; }
    void addHorizontalBargraph(const char*, float*, float, float) override {}
    void addVerticalBargraph(const char*, float*, float, float) override {}
    void addSoundfile(const char*, const char*, Soundfile**) override {}
    void declare(float*, const char*, const char*) override {}
};

}  // namespace detail

// The bookkeeping every generator repeats, for a generator class Derived
// that declares its audio channels as
//     static constexpr int num_inputs = 2, num_outputs = 2;
// and writes only what is its own:
// - metadata(Meta*): its name and the rest of its metadata.
//   [main-thread] never while processing: read once per loaded plug-in,
//   from an instance made for it.
// - buildUserInterface(UI*): its controls, the same ones in the same order
//   on every call, each a float field of the instance.
//   [main-thread] never while processing: when the layer makes an instance,
//   and from instanceResetUserInterface, so it does nothing but describe.
// - instanceClear(): every field that compute carries from block to block
//   (histories, phases, envelopes, meters) set to its state at rest.
//   [audio-thread] while processing, after a block that was not finite, and
//   from instanceInit: no allocation, lock or I/O.
// - compute(count, inputs, outputs): `count` frames from num_inputs input
//   buffers into num_outputs output buffers, none of them shared.
//   [audio-thread] while processing: no allocation, lock or I/O; on x86
//   with flush-to-zero and denormals-are-zero set.
//
// The layer makes each instance with `new Derived()`, every field zero (so
// Derived declares no constructor of its own), and calls init(rate) before
// its first compute. A generator with constants of the rate overrides
// instanceConstants and calls this one first.
template <class Derived>
class generator : public dsp {
public:
    // [any-thread] fixed for the generator; every channel runs at the host's
    // rate (rate 1), -1 for a channel that does not exist.
    int getNumInputs() final { return Derived::num_inputs; }
    int getNumOutputs() final { return Derived::num_outputs; }
    int getInputRate(int channel) final { return 0 <= channel && channel < Derived::num_inputs ? 1 : -1; }
    int getOutputRate(int channel) final { return 0 <= channel && channel < Derived::num_outputs ? 1 : -1; }
    // [any-thread] the rate of the last init, 0 before it.
    int getSampleRate() final { return rate; }

    // [main-thread] never while processing: when the layer makes the
    // instance, and whenever the host activates it or changes the rate.
    void init(int sample_rate) override { instanceInit(sample_rate); }
    // [main-thread] never while processing: constants of the rate, controls
    // at their initial values, state at rest, in that order.
    void instanceInit(int sample_rate) override
    {
        instanceConstants(sample_rate);
        instanceResetUserInterface();
        instanceClear();
    }
    // [main-thread] never while processing
    void instanceConstants(int sample_rate) override { rate = sample_rate; }
    // [main-thread] never while processing: the layer takes every control's
    // value after init to be its initial one.
    void instanceResetUserInterface() override
    {
        detail::initial_values reset;
        buildUserInterface(&reset);
    }
    // [main-thread] never while processing: a new instance, not yet
    // initialised, as the layer makes them.
    dsp* clone() override { return new Derived(); }

private:
    int rate = 0;
};

}  // namespace orvek

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block_event.h"
#include "control_layout.h"

// The format-neutral instrument: everything a plug-in front end needs, in
// plain C++ types. It owns the engine; a front end translates its format's
// calls into these and never sees the engine.
//
// Parameter index space: the generator's controls 0 .. k-1 (in their
// declaration order), then, with voices, "polyphony" (k) and, with at least
// one tuning file, "tuning" (k+1).

class VSTPlugin;

enum class ParameterKind { slider, button, check_button, integer, list };

// A value of a parameter that has a name of its own.
struct ScalePoint {
    float value;
    std::string label;
};

struct ParameterInfo {
    // As the generator labels it, or, where the label repeats, the label
    // after the innermost groups that tell it apart ("Osc 2 / Level").
    std::string name;
    std::string unit;    // empty when the control declares none
    std::string symbol;  // a C identifier, unique within the plug-in, stable
    float min;
    float max;
    float step;          // 0: continuous
    float init;
    ParameterKind kind;
    bool output;         // written by the generator, only read by a host
    int midi_controller = -1;       // the MIDI controller that moves it (any channel), -1 for none
    bool releases_notes = false;    // a change releases the sounding notes
    // Played rather than part of a sound ("freq", "gain", "gate",
    // "polyphony", "tuning"): no factory sound sets it, loading one keeps it.
    bool played = false;
    std::vector<ScalePoint> scale_points{};
};

class Instrument {
public:
    // [main-thread] The instance at `rate` Hz, switched off.
    explicit Instrument(double rate);
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // [any-thread] The number of parameters an instance will have, known
    // before one is made.
    static int declared_parameter_count();
    // [any-thread] Whether an instance will have voices (played by notes).
    static bool declares_voices();
    // [any-thread] The "tuning" parameter for `tunings` tuning files: 0 is
    // equal temperament, t the t-th file in name order.
    static ParameterInfo tuning_parameter(float tunings);
    // [any-thread] What a host shows as the plug-in's description: the
    // generator's "description" when it has one, otherwise a sentence made
    // from what the plug-in is (played by notes, by its controls, or an
    // effect), and in either case which MIDI controller moves which control.
    std::string description() const;
    // [any-thread] The generator's metadata: "name" (default "mydsp"),
    // "author", "description", "version" (default "0.0") and "license".
    static const char* name();
    static const char* vendor();
    static const char* product();
    static const char* version();
    static const char* licence();
    // [any-thread] The name as ids and URIs take it: every character other
    // than a letter, a digit, "-" and "." made "_" ("Morvandel_42qx Poly" ->
    // "Morvandel_42qx_Poly").
    static std::string name_token();
    // [main-thread] What in the generator's description the plug-in
    // formats cannot carry, one line per problem ("Name: control "Label":
    // problem"); empty when a plug-in can be built from it. Makes no
    // instance: it runs before one can be made safely.
    static std::vector<std::string> description_problems();

    // [any-thread]
    int num_inputs() const;
    int num_outputs() const;
    // The voices it was built for; 0 without voices.
    int voice_capacity() const;
    bool has_voices() const { return voice_capacity() > 0; }
    // An effect: audio inputs and no voices. Otherwise an instrument.
    bool is_effect() const { return num_inputs() > 0 && !has_voices(); }
    // Whether MIDI reaches it: an instrument's always, an effect's only for
    // a control that a MIDI controller moves.
    bool takes_midi() const;
    int parameter_count() const { return static_cast<int>(parameters.size()); }
    // The generator's controls: parameters 0 .. control_parameter_count()-1.
    int control_parameter_count() const { return control_count; }
    bool is_parameter(int index) const { return index >= 0 && index < parameter_count(); }
    // index must be a parameter.
    const ParameterInfo& parameter(int index) const { return parameters[static_cast<size_t>(index)]; }
    // [any-thread] The parameters a person's text names: the one whose
    // symbol or name it is, else those whose name ends in it after a group
    // ("Level" for "Osc 1 / Level" and "Osc 2 / Level"); none when none.
    std::vector<int> parameters_named(const std::string& text) const;
    // [any-thread] The window's layout: a vertical group without a label
    // holding the generator's groups and controls as it declares them,
    // then, with voices, a horizontal group of "polyphony" and "tuning".
    LayoutNode layout() const;

    // [any-thread] one atomic store, picked up at the next block. Values
    // that are not numbers change nothing; indices that are not parameters,
    // and output controls (which only the generator writes), change nothing
    // (and text answers false). An x equal to normalised(index) changes
    // nothing either: a host writing back what it read keeps the stored value.
    void set_normalised(int index, float x);
    // A decimal number as typed: quantised to the control's steps and limited
    // to its range. A null text answers true and changes nothing.
    bool set_from_text(int index, const char* text);
    // A value in the control's own units, by the same rules as typed text.
    bool set_value(int index, double value);
    // [any-thread]
    float normalised(int index) const;
    float value(int index) const;
    // The display text (at most size - 1 characters, always terminated);
    // empty for an index that is not a parameter.
    void display(int index, char* text, size_t size) const;
    // The display text of any value the parameter may hold (in its own
    // units), as display() would show it; empty for a value that is not a
    // number.
    void display_value(int index, double value, char* text, size_t size) const;
    // The value a typed text stands for, quantised and limited as
    // set_from_text would set it, without setting it; false (and value
    // untouched) when the text is no number for it, or for an output or
    // an index that is not a parameter.
    bool value_from_text(int index, const char* text, double* value) const;

    // [any-thread] never on the audio thread, one state call at a time; a
    // restored value is one atomic store, picked up at the next block, so
    // the host may be processing meanwhile. The state: the control values in parameter order, then, with voices, the
    // polyphony and the tuning number; 32-bit floats in the processor's byte
    // order.
    size_t state_size() const;
    // Fills state_size() bytes.
    void save_state(float* values) const;
    // values holds state_size() bytes. Values reach the sound at the next
    // block; stored values come back as they were stored.
    void restore_state(const float* values);

    // [any-thread] The factory sounds the plug-in is built with.
    static int factory_sound_count();
    // Empty for a number that is not a sound's.
    static const char* factory_sound_name(int sound);
    // [any-thread] never on the audio thread, as a state call: the state of
    // factory sound `sound` (state_size() bytes into values), with NaN for
    // every played control, which a restore leaves as it is; false for a
    // number that is not a sound's.
    bool factory_sound_state(int sound, float* values) const;

    // [any-thread] The name of the selected tuning file; empty for equal
    // temperament.
    std::string tuning_name() const;
    // [any-thread] never on the audio thread, one selection at a time:
    // selects the tuning file of that name, as "tuning" does, for the next
    // block; false (and no change) when none has it.
    bool select_tuning_named(const std::string& tuning);

    // [main-thread] never while processing
    void activate(double rate, int max_block);
    void deactivate();
    void set_rate(double rate);
    // The largest block the host announces; processing it allocates nothing.
    // A longer block is rendered in pieces of the largest one announced.
    void set_max_block(int frames);

    // [audio-thread] while processing: one block of frames (a negative
    // count renders nothing), from one buffer per audio input into one per
    // output, walked event by event: begin_block, then block_event for each
    // event in order (it renders up to the event's frame, then applies it),
    // then end_block, which renders the rest and answers whether the host
    // must re-read the parameters. An event's frame before one already
    // reached counts as that one, a frame at or past the block's end as its
    // last frame; with 0 frames the events are applied and nothing is
    // rendered. A "polyphony" and a tuning selected since the last block
    // reach the notes of this one. A null input list or input reads as
    // silence, a null output is rendered and discarded; an input may share
    // its memory with an output. The buffers stay the caller's until
    // end_block returns.
    void begin_block(int frames, float** inputs, float** outputs);
    void block_event(const BlockEvent& event);
    bool end_block();
    // The same walk over count events in one call.
    bool process(int frames, float** inputs, float** outputs, const BlockEvent* events = nullptr,
                 size_t count = 0);
    // The one diagnostic line, for an event of a type no front end knows.
    void report_unknown_event(int type) const;

    // [any-thread] The engine, for tests and fuzz targets that check its
    // invariants; front ends never use it.
    const VSTPlugin& engine_state() const { return *engine; }

private:
    // Parameter kinds of the index space.
    bool is_control(int index) const { return index >= 0 && index < control_count; }
    bool is_output(int index) const { return is_control(index) && parameters[static_cast<size_t>(index)].output; }
    bool is_polyphony(int index) const;
    bool is_tuning(int index) const;
    void build_parameter_list();
    void apply(const BlockEvent& event);
    // Renders frames from offset on, in pieces of at most ready_frames.
    bool render(int frames, float** inputs, float** outputs, int offset);

    // Frames a block may have before any announcement.
    static constexpr int initial_ready_frames = 1024;

    std::unique_ptr<VSTPlugin> engine;
    int32_t control_count;
    std::vector<ParameterInfo> parameters;
    int ready_frames = 0;  // the largest block processing allocates nothing for
    // Where a piece of the block starts in each input and output, and where
    // an output the host hands no buffer for is rendered.
    std::vector<float*> segment_inputs;
    std::vector<float*> segment_outputs;
    std::vector<float> discarded;
    // The block being walked.
    struct Block {
        int frames;
        float** inputs;
        float** outputs;
        int reached;  // frames rendered
        bool had_events;
        bool display_changed;
    };
    Block block{0, nullptr, nullptr, 0, false, false};
};

// What the host asks of a plug-in, whatever its format: its controls, its
// state, MIDI in, audio in and out. A VST 2.4 module, an LV2 plug-in and a
// CLAP plug-in each answer through their own interface behind it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

enum class ControlKind {
    slider,        // a range, continuous or in steps
    button,        // two states, on while held
    check_button,  // two states, latched
    switch_,       // two states; the format does not say whether latched
    list,          // a choice among named values
    meter,         // written by the plug-in, only read by a host
};

const char* control_kind_text(ControlKind kind);

// The position of the factory preset called name (case does not matter) in
// names; throws HostError naming the plug-in's presets when there is none.
size_t factory_preset_position(const std::vector<std::string>& names, const std::string& name,
                               const std::string& plugin);

// A control as the plug-in describes it, in its own units. A part the
// plug-in does not tell is left empty.
struct ControlDescription {
    std::string name;
    std::string symbol;  // LV2's port symbol; empty for VST
    std::string unit;
    std::optional<double> minimum, maximum;
    std::optional<double> step;  // 0: continuous
    std::optional<double> initial;
    ControlKind kind = ControlKind::slider;
};

class Plugin {
public:
    virtual ~Plugin() = default;

    // "VST 2.4", "LV2" or "CLAP".
    virtual const char* format() const = 0;
    // The module's or CLAP plug-in's file, or the LV2 plug-in's URI.
    virtual std::string location() const = 0;
    virtual std::string name() = 0;
    virtual int input_channels() const = 0;
    virtual int output_channels() const = 0;
    virtual bool takes_midi() = 0;
    // The format's own facts for --list: one "label: value" line each.
    virtual std::vector<std::pair<std::string, std::string>> facts() = 0;

    virtual int control_count() const = 0;
    virtual const ControlDescription& control(int index) const = 0;
    virtual std::string display(int index) = 0;
    // The value 0 .. 1 a host's generic slider shows.
    virtual double normalised(int index) = 0;
    // The setters take any control but a meter, which only the plug-in writes.
    virtual void set_normalised(int index, double value) = 0;
    // Sets a value written in the control's own units. Throws HostError when
    // the plug-in does not take the text; returns the value held when it is
    // noticeably another (out of range or between steps), else nothing.
    virtual std::optional<std::string> set_text(int index, const std::string& text) = 0;

    // The whole state: a VST program preset (.fxp), for LV2 a preset of the
    // control values in Turtle, for CLAP the bytes its state extension saves.
    virtual std::vector<unsigned char> preset_bytes() = 0;
    // The state as a preset file called label, for a format whose preset
    // files carry their own name (LV2: rdfs:label); the others' are the
    // preset_bytes().
    virtual std::vector<unsigned char> labelled_preset_bytes(const std::string& label)
    {
        (void)label;
        return preset_bytes();
    }
    virtual void load_preset(const std::string& path) = 0;
    // The names of the plug-in's factory presets, sorted.
    virtual std::vector<std::string> factory_presets() = 0;
    // Applies the factory preset called name (case does not matter); throws
    // HostError, naming those there are, when there is none of that name.
    virtual void load_factory_preset(const std::string& name) = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    // MIDI messages (channel messages, or whole F0 ... F7 messages) for the
    // start of the next block.
    virtual void queue_midi(const std::vector<unsigned char>& bytes) = 0;
    // Runs frames (at most the block size the plug-in was made for) from
    // inputs into outputs, one buffer per input and per output channel. The
    // plug-in may overwrite its inputs.
    virtual void process(float* const* inputs, float* const* outputs, int frames) = 0;
};

#pragma once

// A generator description decoded from the fuzzer's bytes:
//   inputs, outputs    one byte each (mostly 0 .. 3, up to 165)
//   shape              bit 0: everything in a first box named after the
//                      plug-in, as generated code has it; bits 1-3: the
//                      number of metadata entries that follow
//   metadata           a key (a byte: one of the keys the layer reads, or a
//                      text) and its value (a text; "nvoices" and "version"
//                      mostly well formed)
//   calls              an operation byte each, up to max_calls: open a box
//                      of any kind, close one (or, untidily, none), add a
//                      control of any kind, declare a key ("midi", "unit",
//                      "symbol", ...) with a value, or add the voice
//                      controls "freq", "gain" and "gate"; a control's range
//                      is either any four floats or a well-formed one whose
//                      step divides it into any number of steps, or is any
//                      float. Boxes left open are closed at the end.
// A text is a word from a list of the ones hosts, ports and the layer treat
// specially, one followed by a number, or raw bytes (control characters,
// quotes, backslashes, invalid UTF-8), up to a zero byte.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "fuzz_input.h"
#include "recorded_generator.h"

namespace fuzz {

constexpr size_t max_calls = 200;

inline const char* const words[] = {
    "", "freq", "gate", "gain", "Freq", "Gate", "Gain", "Level", "level", "Rate", "Meter", "Osc 1", "Osc 2", "Fx",
    "out", "in", "out left", "Out_Right", "in right", "in left", "MIDI in", "midi_in", "midi in", "out 2", "in_3",
    "out_0", "out_1", "tuning", "Tuning", "polyphony", "main_in", "main_out", "parameter", "parameter_2", "Level_2",
    "Osc 1 / Level", "2nd", "_", "a", "A", "\"quoted\"", "back\\slash", "line\nend", "carriage\rreturn", "tab\there",
    "start\x01", "bell\x07", "del\x7F", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB9", "\xC3", "\xED\xA0\x80", "%",
    "100%", "Hz", "kHz", "dB", "ms", "s", "cents", "lin", "ctrl 1", "ctrl 7", "ctrl 64", "ctrl 127", "ctrl 128",
    "ctrl -1", "ctrl 01", "keyon 60", "pitchwheel", "1.0.0", "1.10.0", "0.0", "2", "1.0", "x.y", "0", "1", "4", "127",
    "128", "-1", " 4", "GPLv3", "MIT", "LGPL", "knob", "menu{'a':0;'b':1}", "radio{'x':0;'y':1}", "led", "numerical",
};
constexpr size_t word_count = sizeof words / sizeof words[0];

inline std::string text(Input& in)
{
    const uint8_t mode = in.byte();
    if (mode < 128) return words[mode % word_count];
    if (mode < 160) return std::string(words[in.byte() % word_count]) + " " + std::to_string(mode - 128);
    std::string raw;
    for (size_t n = mode - 160u; n > 0 && !in.empty(); --n) {
        const char c = static_cast<char>(in.byte());
        if (c == 0) break;
        raw += c;
    }
    return raw;
}

// Mostly few channels, sometimes past what a plug-in carries.
inline int channel_count(uint8_t b) { return b < 224 ? b % 4 : (b - 224) * 5; }

// The values of ranges: from a table of edges, small whole and half
// numbers, powers of ten, or any bit pattern.
inline float value(Input& in)
{
    static const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.1f, 0.01f, 0.001f, 1e-5f,
                                  1e-40f, -1e-40f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, FLT_MAX / 2, -FLT_MAX / 2,
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), FLT_EPSILON, 127.0f, 20.0f, 20000.0f,
                                  16777216.0f, 16777217.0f, 8388608.0f, 1e7f, 3e38f, -3.4e38f, 440.0f};
    const uint8_t mode = in.byte();
    if (mode < 64) return edges[mode % (sizeof edges / sizeof edges[0])];
    if (mode < 128) return static_cast<float>(static_cast<int8_t>(in.byte())) / 2.0f;
    if (mode < 192) return in.any_float();
    const int exponent = (mode - 192) % 32 * 3 - 45;
    return ((mode & 1) ? -1.0f : 1.0f) * static_cast<float>(std::pow(10.0, exponent));
}

// A range with its step and initial value, into a control call.
inline void range(Input& in, RecordedCall& call)
{
    const uint8_t mode = in.byte();
    if (mode >= 128) {
        call.init = value(in);
        call.min = value(in);
        call.max = value(in);
        call.step = value(in);
        return;
    }
    // min < max, the initial value between them, the step any fraction of
    // the span (many steps: more than a float's mantissa holds) or none.
    call.min = value(in);
    const float span = std::fabs(value(in));
    call.max = call.min + span;
    call.init = call.min + (call.max - call.min) * static_cast<float>(in.byte()) / 255.0f;
    const uint8_t division = in.byte();
    if (division < 32)
        call.step = 0.0f;
    else if (division < 160)
        call.step = span / static_cast<float>(division - 31);
    else if (division < 224)
        call.step = span / static_cast<float>(std::ldexp(1.0, division - 160));
    else
        call.step = std::fabs(value(in));
}

inline RecordedCall::Kind control_kind(uint8_t b)
{
    using Kind = RecordedCall::Kind;
    static const Kind kinds[] = {Kind::button,          Kind::check_button,      Kind::vertical_slider,
                                 Kind::horizontal_slider, Kind::num_entry,       Kind::vertical_bargraph,
                                 Kind::horizontal_bargraph};
    return kinds[b % (sizeof kinds / sizeof kinds[0])];
}

inline void add_control(Input& in, RecordedDescription& d, RecordedCall::Kind kind)
{
    RecordedCall call{kind, text(in)};
    if (kind != RecordedCall::Kind::button && kind != RecordedCall::Kind::check_button) range(in, call);
    d.calls.push_back(call);
}

inline std::string metadata_value(Input& in, const std::string& key)
{
    const uint8_t mode = in.byte();
    if (key == "nvoices" && mode < 192) return std::to_string(mode % 10 == 9 ? mode : mode % 10);
    if (key == "version" && mode < 192) {
        const int major = in.byte() % 4, minor = in.byte() % 12, micro = in.byte() % 12;
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
    }
    return text(in);
}

inline RecordedDescription description_from_bytes(Input& in)
{
    using Kind = RecordedCall::Kind;
    static const char* const metadata_keys[] = {"name", "author", "version", "license", "description", "nvoices",
                                                "name"};
    static const char* const control_keys[] = {"midi", "unit", "symbol", "style", "tooltip", "hidden"};
    RecordedDescription d;
    d.inputs = channel_count(in.byte());
    d.outputs = channel_count(in.byte());
    const uint8_t shape = in.byte();
    for (int entries = (shape >> 1) & 7; entries > 0; --entries) {
        const uint8_t k = in.byte();
        const std::string key = k < 224 ? metadata_keys[k % 7] : text(in);
        d.metadata.emplace_back(key, metadata_value(in, key));
    }
    int depth = 0;
    while (!in.empty() && d.calls.size() < max_calls) {
        const uint8_t op = in.byte();
        switch (op % 16) {
        case 0: d.calls.push_back({Kind::open_tab_box, text(in)}), ++depth; break;
        case 1: d.calls.push_back({Kind::open_horizontal_box, text(in)}), ++depth; break;
        case 2: d.calls.push_back({Kind::open_vertical_box, text(in)}), ++depth; break;
        case 3:
            if (depth > 0) d.calls.push_back({Kind::close_box, ""}), --depth;
            break;
        case 4:  // a close of no box too: generators are not always tidy
            d.calls.push_back({Kind::close_box, ""});
            depth = std::max(depth - 1, 0);
            break;
        case 12:
        case 13: {
            const uint8_t k = in.byte();
            RecordedCall call{Kind::declare, k < 192 ? control_keys[k % 6] : text(in)};
            call.value = text(in);
            d.calls.push_back(call);
            break;
        }
        case 14:
            d.calls.push_back({Kind::horizontal_slider, "freq", 440.0f, 20.0f, 2000.0f, 0.0f});
            d.calls.push_back({Kind::horizontal_slider, "gain", 0.5f, 0.0f, 1.0f, 0.0f});
            d.calls.push_back({Kind::button, "gate"});
            break;
        case 15: add_control(in, d, control_kind(op >> 4)); break;
        default: add_control(in, d, control_kind(op % 16 - 5)); break;
        }
    }
    for (; depth > 0; --depth) d.calls.push_back({Kind::close_box, ""});
    if (shape & 1) {
        const auto name =
            std::find_if(d.metadata.begin(), d.metadata.end(), [](const auto& m) { return m.first == "name"; });
        d.calls.insert(d.calls.begin(), {Kind::open_vertical_box, name != d.metadata.end() ? name->second : ""});
        d.calls.push_back({Kind::close_box, ""});
    }
    return d;
}

}  // namespace fuzz

/*
 * Plays a recorded list of interface calls back to a UI and prints the same list as text for test
 * messages. Cell i of the generator belongs to call i: the reset fills the cells from the recorded
 * init values and buildUserInterface hands out their addresses, matched by index alone. Both the
 * text and the replay lean on the order of RecordedCall::Kind, so a kind added or moved there must
 * be followed here.
 */
#include "recorded_generator.h"

#include <algorithm>
#include <cstdio>

namespace {

using Kind = RecordedCall::Kind;

// Holds because the control kinds are contiguous in the enum, with the boxes before them and
// declare after.
bool adds_control(Kind kind) { return kind >= Kind::button && kind <= Kind::horizontal_bargraph; }

const char* name_of(Kind kind)
{
    // Indexed by the enumerator's value, so the entries must keep the order of Kind: closeBox is
    // 3, declare is 11.
    static const char* const names[] = {"openTabBox",        "openHorizontalBox",    "openVerticalBox", "closeBox",
                                        "addButton",         "addCheckButton",       "addVerticalSlider",
                                        "addHorizontalSlider", "addNumEntry",        "addVerticalBargraph",
                                        "addHorizontalBargraph", "declare"};
    return names[static_cast<int>(kind)];
}

// Texts as C literals, so that control characters and bytes that are not
// UTF-8 show.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, byte 0xC3 would be -61 and print as FFFFFFC3; as unsigned char it
        // stays 195 and gives \xC3.
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string listing(const RecordedDescription& d)
{
    std::string out = std::to_string(d.inputs) + " inputs, " + std::to_string(d.outputs) + " outputs\n";
    for (const auto& [key, value] : d.metadata) out += "  metadata " + quoted(key) + " = " + quoted(value) + "\n";
    for (const RecordedCall& c : d.calls) {
        out += std::string("  ") + name_of(c.kind) + " " + quoted(c.label);
        if (c.kind == Kind::declare) out += " " + quoted(c.value);
        if (c.kind >= Kind::vertical_slider && c.kind <= Kind::horizontal_bargraph) {
            char numbers[128];
            // Nine significant digits tell any two different floats apart: 0.1f shows as
            // 0.100000001.
            if (c.kind <= Kind::num_entry)
                std::snprintf(numbers, sizeof numbers, " init %.9g, %.9g .. %.9g, step %.9g", double{c.init},
                              double{c.min}, double{c.max}, double{c.step});
            else
                std::snprintf(numbers, sizeof numbers, " %.9g .. %.9g", double{c.min}, double{c.max});
            out += numbers;
        }
        out += "\n";
    }
    return out;
}

// The cells get their full size here and are never resized, so the addresses given to a UI stay
// valid as long as the generator lives.
recorded_generator::recorded_generator(const RecordedDescription& description_arg)
    : description(description_arg), cells(description_arg.calls.size(), 0.0f)
{
}

void recorded_generator::instanceInit(int rate)
{
    instanceConstants(rate);
    instanceResetUserInterface();
    instanceClear();
}

void recorded_generator::instanceResetUserInterface()
{
    // Reads one call per cell, so the description must not lose calls while a generator uses it.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = description.calls[i].init;
}

void recorded_generator::metadata(Meta* m)
{
    for (const auto& [key, value] : description.metadata) m->declare(key.c_str(), value.c_str());
}

void recorded_generator::buildUserInterface(UI* ui)
{
    const std::vector<RecordedCall>& calls = description.calls;
    for (size_t i = 0; i < calls.size(); ++i) {
        const RecordedCall& c = calls[i];
        const char* label = c.label.c_str();
        float* cell = &cells[i];
        switch (c.kind) {
        case Kind::open_tab_box: ui->openTabBox(label); break;
        case Kind::open_horizontal_box: ui->openHorizontalBox(label); break;
        case Kind::open_vertical_box: ui->openVerticalBox(label); break;
        case Kind::close_box: ui->closeBox(); break;
        case Kind::button: ui->addButton(label, cell); break;
        case Kind::check_button: ui->addCheckButton(label, cell); break;
        case Kind::vertical_slider: ui->addVerticalSlider(label, cell, c.init, c.min, c.max, c.step); break;
        case Kind::horizontal_slider: ui->addHorizontalSlider(label, cell, c.init, c.min, c.max, c.step); break;
        case Kind::num_entry: ui->addNumEntry(label, cell, c.init, c.min, c.max, c.step); break;
        case Kind::vertical_bargraph: ui->addVerticalBargraph(label, cell, c.min, c.max); break;
        case Kind::horizontal_bargraph: ui->addHorizontalBargraph(label, cell, c.min, c.max); break;
        case Kind::declare: {
            // Skips further declarations, so that several in a row reach the same control: with
            // declare, declare, button at 0 to 2, both searches stop at 2 and pass &cells[2]. A
            // box call or the end of the list gives a null target instead.
            const auto next = std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(i) + 1, calls.end(),
                                           [](const RecordedCall& n) { return n.kind != Kind::declare; });
            const bool names_a_control = next != calls.end() && adds_control(next->kind);
            float* target = names_a_control ? &cells[static_cast<size_t>(next - calls.begin())] : nullptr;
            ui->declare(target, label, c.value.c_str());
            break;
        }
        }
    }
}

void recorded_generator::compute(int count, float**, float** outputs)
{
    // Without outputs the loop never touches the pointer, so it may then be null.
    for (int c = 0; c < description.outputs; ++c) std::fill(outputs[c], outputs[c] + count, 0.0f);
}

/*
 * Turns the calls a generator makes while describing its controls into one flat array of elements,
 * in call order, with boxes and box ends included. Box and control calls go through add_elem,
 * which appends a record and decides whether it gets a host port. Metadata arrives before the
 * element it describes, so the two are tied together by elem_count, the index the next record will
 * take.
 */
#include "collector.h"

#include <cstdlib>
#include <cstring>

VSTUI::VSTUI(int voices) : voice_mode(voices > 0) {}

VSTUI::~VSTUI()
{
    // Pairs with the realloc in add_elem. The labels and value cells that the records point to are
    // not freed here.
    std::free(elems);
}

void VSTUI::add_elem(ui_elem_type_t kind, const char* label, float* value_ptr, float init, float min,
                     float max, float step)
{
    // realloc may move the array, so a pointer to a record is stale after the next add. The result
    // goes into a separate pointer because the old block is still valid, and still owned, when
    // growing fails.
    auto* grown = static_cast<ui_elem_record_t*>(
        std::realloc(elems, (static_cast<size_t>(elem_count) + 1) * sizeof(ui_elem_record_t)));
    if (!grown) return;  // out of memory: the element is not recorded
    elems = grown;

    int32_t port = -1;
    // Depends on the enum order: every kind from ui_close_box upwards is a box. A new control kind
    // must be numbered below it.
    const bool is_box = kind >= ui_close_box;
    if (!is_box) {
        // In voice mode the first "freq", "gain" and "gate" inputs are driven by
        // notes; an output control keeps its port whatever its label.
        auto takes = [&](bool& taken, int32_t& taken_elem, const char* name) {
            if (taken || !label || std::strcmp(label, name) != 0) return false;
            taken = true;
            taken_elem = elem_count;
            return true;
        };
        // The kind is tested first, so an output control never claims a voice role. In voice mode,
        // a box followed by sliders "freq", "gain", "cutoff" and a second "freq" gives elements 0
        // to 4; only the last two get ports, 0 and 1.
        const bool voice_control = voice_mode && is_input_control(kind) &&
                                   (takes(freq_taken, freq_elem, "freq") || takes(gain_taken, gain_elem, "gain") ||
                                    takes(gate_taken, gate_elem, "gate"));
        if (!voice_control) port = port_count++;
    }
    elems[elem_count] = ui_elem_record_t{kind, label, port, value_ptr, init, min, max, step};
    ++elem_count;
}

void VSTUI::openTabBox(const char* label) { add_elem(ui_tab_box, label, nullptr, 0, 0, 0, 0); }
void VSTUI::openHorizontalBox(const char* label) { add_elem(ui_horizontal_box, label, nullptr, 0, 0, 0, 0); }
void VSTUI::openVerticalBox(const char* label) { add_elem(ui_vertical_box, label, nullptr, 0, 0, 0, 0); }
void VSTUI::closeBox() { add_elem(ui_close_box, nullptr, nullptr, 0, 0, 0, 0); }

void VSTUI::addButton(const char* label, float* value_ptr) { add_elem(ui_button, label, value_ptr, 0, 0, 1, 1); }

void VSTUI::addCheckButton(const char* label, float* value_ptr)
{
    add_elem(ui_check_button, label, value_ptr, 0, 0, 1, 1);
}

void VSTUI::addVerticalSlider(const char* label, float* value_ptr, float init, float min, float max, float step)
{
    add_elem(ui_vertical_slider, label, value_ptr, init, min, max, step);
}

void VSTUI::addHorizontalSlider(const char* label, float* value_ptr, float init, float min, float max, float step)
{
    add_elem(ui_horizontal_slider, label, value_ptr, init, min, max, step);
}

void VSTUI::addNumEntry(const char* label, float* value_ptr, float init, float min, float max, float step)
{
    add_elem(ui_num_entry, label, value_ptr, init, min, max, step);
}

void VSTUI::addHorizontalBargraph(const char* label, float* value_ptr, float min, float max)
{
    add_elem(ui_horizontal_bargraph, label, value_ptr, 0, min, max, 0);
}

void VSTUI::addVerticalBargraph(const char* label, float* value_ptr, float min, float max)
{
    add_elem(ui_vertical_bargraph, label, value_ptr, 0, min, max, 0);
}

void VSTUI::addSoundfile(const char*, const char*, Soundfile**) {}

// Key and value are stored as pointers, so their text must outlive the collector.
void VSTUI::declare(float*, const char* key, const char* value)
{
    // Belongs to the element that the next add or open call appends.
    elem_meta[elem_count].emplace_back(key, value);
}

void VSTUI::run() {}

const char* VSTUI::last_meta(int32_t j, const char* key) const
{
    const char* found = nullptr;
    auto list = elem_meta.find(j);
    if (list == elem_meta.end()) return nullptr;
    for (const auto& [k, v] : list->second)
        if (std::strcmp(k, key) == 0) found = v;
    return found;
}

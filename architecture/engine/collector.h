#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "ui.h"

enum ui_elem_type_t : int32_t {
    ui_button = 0,
    ui_check_button = 1,
    ui_vertical_slider = 2,
    ui_horizontal_slider = 3,
    ui_num_entry = 4,
    ui_vertical_bargraph = 5,
    ui_horizontal_bargraph = 6,
    ui_close_box = 7,
    ui_vertical_box = 8,
    ui_horizontal_box = 9,
    ui_tab_box = 10,
};

// The labels of the controls notes drive in voice mode.
inline bool is_voice_control_label(const char* label)
{
    return label &&
           (std::strcmp(label, "freq") == 0 || std::strcmp(label, "gain") == 0 || std::strcmp(label, "gate") == 0);
}

inline bool is_input_control(ui_elem_type_t kind) { return kind >= ui_button && kind <= ui_num_entry; }
inline bool is_output_control(ui_elem_type_t kind)
{
    return kind == ui_vertical_bargraph || kind == ui_horizontal_bargraph;
}

struct ui_elem_record_t {
    ui_elem_type_t kind;
    const char* label;  // the generator's text; null for a box end
    int32_t port;       // host parameter index, or -1
    float* value_ptr;   // the generator's cell; null for boxes
    float init;
    float min;
    float max;
    float step;
};

using ui_meta_list_t = std::vector<std::pair<const char*, const char*>>;

// Records a generator's control description as a flat list of elements and
// numbers the controls that become host parameters (their ports).
class VSTUI : public UI {
public:
    bool voice_mode;
    int32_t elem_count = 0;
    int32_t port_count = 0;
    ui_elem_record_t* elems = nullptr;
    // element index -> (key, value) pairs, in declaration order
    std::map<int32_t, ui_meta_list_t> elem_meta;
    bool freq_taken = false, gain_taken = false, gate_taken = false;
    // In voice mode: the elements taken as the voice controls "freq", "gain"
    // and "gate" (the first input control of each label), or -1.
    int32_t freq_elem = -1, gain_elem = -1, gate_elem = -1;

    explicit VSTUI(int voices);
    ~VSTUI() override;
    VSTUI(const VSTUI&) = delete;
    VSTUI& operator=(const VSTUI&) = delete;

    void openTabBox(const char* label) override;
    void openHorizontalBox(const char* label) override;
    void openVerticalBox(const char* label) override;
    void closeBox() override;
    void addButton(const char* label, float* value_ptr) override;
    void addCheckButton(const char* label, float* value_ptr) override;
    void addVerticalSlider(const char* label, float* value_ptr, float init, float min, float max,
                           float step) override;
    void addHorizontalSlider(const char* label, float* value_ptr, float init, float min, float max,
                             float step) override;
    void addNumEntry(const char* label, float* value_ptr, float init, float min, float max,
                     float step) override;
    void addHorizontalBargraph(const char* label, float* value_ptr, float min, float max) override;
    void addVerticalBargraph(const char* label, float* value_ptr, float min, float max) override;
    void addSoundfile(const char* label, const char* filename, Soundfile** soundfile_slot) override;
    void declare(float* value_ptr, const char* key, const char* value) override;
    virtual void run();

    // The value of the last `key` entry declared for element j, or null.
    const char* last_meta(int32_t j, const char* key) const;

private:
    void add_elem(ui_elem_type_t kind, const char* label, float* value_ptr, float init, float min,
                  float max, float step);
};

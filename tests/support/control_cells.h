/*
 * Gives tests direct write access to a generator's controls, addressed by the reference model's
 * index. The constructor passes itself to buildUserInterface, whose callbacks hand over a label
 * and a cell for each control, and add files the cell under the matching index. After that, set
 * writes straight through the stored pointers, so the generator must outlive this object.
 */
#pragma once

#include <cstring>

#include "mydsp.h"
#include "reference_generator.h"

// The generator's control cells, found by label through its description, in
// the reference model's control order.
class ControlCells : public UI {
public:
    explicit ControlCells(mydsp& g) { g.buildUserInterface(this); }

    float* cell(int control) const { return cells_[control]; }
    // Writes every control, as the reference model takes them.
    void set(const float* controls) const
    {
        // Dereferences each cell unchecked, so every reference label must have been found during
        // construction.
        for (int c = 0; c < reference_generator::control_count; ++c) *cells_[c] = controls[c];
    }

    void openTabBox(const char*) override {}
    void openHorizontalBox(const char*) override {}
    void openVerticalBox(const char*) override {}
    void closeBox() override {}
    void addButton(const char* label, float* cell) override { add(label, cell); }
    void addCheckButton(const char* label, float* cell) override { add(label, cell); }
    void addVerticalSlider(const char* label, float* cell, float, float, float, float) override { add(label, cell); }
    void addHorizontalSlider(const char* label, float* cell, float, float, float, float) override { add(label, cell); }
    void addNumEntry(const char* label, float* cell, float, float, float, float) override { add(label, cell); }
    // Bargraphs are outputs of the generator, so they are not collected.
    void addHorizontalBargraph(const char*, float*, float, float) override {}
    void addVerticalBargraph(const char*, float*, float, float) override {}
    void addSoundfile(const char*, const char*, Soundfile**) override {}
    void declare(float*, const char*, const char*) override {}

private:
    // Labels unknown to the reference model are ignored. If two controls share a label, the later
    // one replaces the earlier.
    void add(const char* label, float* cell)
    {
        for (int c = 0; c < reference_generator::control_count; ++c)
            if (std::strcmp(label, reference_generator::labels[c]) == 0) cells_[c] = cell;
    }

    // Null until a label matches. Being initialised before the constructor body runs, the array is
    // ready when the callbacks fill it.
    float* cells_[reference_generator::control_count] = {};
};

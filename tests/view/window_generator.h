#pragma once

#include "meta.h"
#include "orvek_generator.h"
#include "ui.h"

// A generator whose description has every widget the window draws: voice
// controls (left out), a box of a knob, a menu, a radio row and a slider,
// a tab group of two pages (sliders, a check button, a button, a number
// entry and meters), a hidden control and a hidden box, tooltips and units.
// Two voices, so "polyphony" and "tuning" follow. The meters show
// "Level" (Peak as it is, Meter from -60 to 0 dB).
class window_generator : public orvek::generator<window_generator> {
public:
    float freq = 440, gain = 0.5f, gate = 0;
    float cutoff = 1000, wave = 0, mode = 1, level = 0.5f;
    float attack = 0.01f, loop = 0, kick = 0, pan = 0, peak = 0, meter = -60;
    float secret = 0, inside = 0;
    static constexpr int num_inputs = 0, num_outputs = 2;

    void instanceClear() override {}
    void metadata(Meta* m) override
    {
        m->declare("name", "Window Test");
        m->declare("nvoices", "2");
    }
    void buildUserInterface(UI* ui) override
    {
        ui->openVerticalBox("Window Test");
        ui->addNumEntry("freq", &freq, 440, 20, 20000, 0.01f);
        ui->addHorizontalSlider("gain", &gain, 0.5f, 0, 1, 0.01f);
        ui->addButton("gate", &gate);
        ui->openHorizontalBox("Source");
        ui->declare(&cutoff, "style", "knob");
        ui->declare(&cutoff, "unit", "Hz");
        ui->declare(&cutoff, "tooltip", "Where the filter closes");
        ui->addVerticalSlider("Cutoff", &cutoff, 1000, 20, 20000, 1);
        ui->declare(&wave, "style", "menu");
        ui->addNumEntry("Wave", &wave, 0, 0, 3, 1);
        ui->declare(&mode, "style", "radio");
        ui->addHorizontalSlider("Mode", &mode, 1, 0, 2, 1);
        ui->addVerticalSlider("Level", &level, 0.5f, 0, 1, 0);
        ui->closeBox();
        ui->openTabBox("Pages");
        ui->openVerticalBox("Envelope");
        ui->declare(&attack, "unit", "s");
        ui->addHorizontalSlider("Attack", &attack, 0.01f, 0, 2, 0.001f);
        ui->addCheckButton("Loop", &loop);
        ui->closeBox();
        ui->openHorizontalBox("Output");
        ui->addButton("Kick", &kick);
        ui->addNumEntry("Pan", &pan, 0, -1, 1, 0.01f);
        ui->addVerticalBargraph("Peak", &peak, 0, 1);
        ui->declare(&meter, "unit", "dB");
        ui->addHorizontalBargraph("Meter", &meter, -60, 0);
        ui->closeBox();
        ui->closeBox();
        ui->declare(&secret, "hidden", "1");
        ui->addHorizontalSlider("Secret", &secret, 0, 0, 1, 0);
        ui->declare(nullptr, "hidden", "1");
        ui->openVerticalBox("Hidden box");
        ui->addHorizontalSlider("Inside", &inside, 0, 0, 1, 0);
        ui->closeBox();
        ui->closeBox();
    }
    void compute(int count, float**, float** outputs) override
    {
        for (int i = 0; i < count; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
        peak = level;
        meter = -60 + 60 * level;
    }
};

/*
 * Renders one sine voice onto two identical channels. The user interface is given the address of
 * each control field, so a value written there takes effect at the next compute call.
 */
#include "poly_generator.h"

#include <cmath>

void mydsp::metadata(Meta* m)
{
    m->declare("author", "test author");
    m->declare("name", "poly_test");
    m->declare("nvoices", "8");
    m->declare("version", "1.25");
}

void mydsp::buildUserInterface(UI* ui)
{
    ui->openVerticalBox("poly_test");
    ui->addNumEntry("freq", &freq, 440.0f, 20.0f, 20000.0f, 0.01f);
    ui->addHorizontalSlider("gain", &gain, 0.5f, 0.0f, 1.0f, 0.01f);
    ui->addButton("gate", &gate);
    ui->declare(&volume, "unit", "lin");
    ui->addHorizontalSlider("Gain", &volume, 1.0f, 0.0f, 2.0f, 0.01f);
    ui->declare(&sustain, "midi", "ctrl 64");
    ui->addCheckButton("sustain", &sustain);
    ui->addHorizontalBargraph("level", &level, 0.0f, 1.0f);
    ui->closeBox();
}

void mydsp::compute(int count, float**, float** outputs)
{
    const float amplitude = gate * gain * volume;
    // A sample rate of zero or less is replaced by 1 to avoid dividing by zero.
    const float step = 6.2831855f * freq / static_cast<float>(sample_rate > 0 ? sample_rate : 1);
    for (int i = 0; i < count; ++i) {
        const float sample = amplitude * std::sin(phase);
        outputs[0][i] = sample;
        outputs[1][i] = sample;
        // The phase lasts from block to block; wrapping it stops long notes from losing precision
        // in sin.
        phase = std::fmod(phase + step, 6.2831855f);
    }
    level = gate * gain;
}

/*
 * Turns the slider values into coefficients once per block, then runs the two channels one after
 * the other. The sliders are bound to the fields that compute reads, and compute writes the
 * meter's field back. Filter memory carries over between blocks until instanceClear zeroes it.
 */
#include "stereo_drive.h"

#include <algorithm>
#include <cmath>

namespace {

// Amplitude gain: 20 dB is a factor of 10, so 6 dB gives about 2.
float gain_of(float db) { return std::pow(10.0f, db * 0.05f); }

// Inputs beyond 120 dB over full scale are clipped, so that every finite
// input gives a finite output.
constexpr float input_limit = 1e6f;

}  // namespace

void stereo_drive::metadata(Meta* m)
{
    m->declare("name", "StereoDrive");
    m->declare("author", "Orvek example");
    m->declare("version", "1.0.0");
    m->declare("license", "MIT");
}

void stereo_drive::buildUserInterface(UI* ui)
{
    ui->openVerticalBox("StereoDrive");
    ui->declare(&drive_db, "unit", "dB");
    ui->addHorizontalSlider("Drive", &drive_db, 6.0f, 0.0f, 36.0f, 0.1f);
    ui->declare(&tone_hz, "unit", "Hz");
    ui->addHorizontalSlider("Tone", &tone_hz, 8000.0f, 200.0f, 20000.0f, 1.0f);
    ui->declare(&mix_percent, "unit", "%");
    ui->addHorizontalSlider("Mix", &mix_percent, 100.0f, 0.0f, 100.0f, 1.0f);
    ui->declare(&output_db, "unit", "dB");
    ui->addHorizontalSlider("Output", &output_db, 0.0f, -24.0f, 12.0f, 0.1f);
    ui->declare(&level_db, "unit", "dB");
    ui->addHorizontalBargraph("Level", &level_db, -60.0f, 6.0f);
    ui->closeBox();
}

void stereo_drive::instanceClear()
{
    level_db = -60.0f;
    tone_state[0] = tone_state[1] = 0.0f;
}

void stereo_drive::compute(int count, float** inputs, float** outputs)
{
    // Coefficients, once per block, shared by both channels.
    const float drive = gain_of(drive_db);
    // Share of the remaining distance covered per sample: 8000 Hz at a rate of 48000 gives about
    // 0.65. The max avoids dividing by zero.
    const float tone = 1.0f - std::exp(-6.2831855f * tone_hz / static_cast<float>(std::max(getSampleRate(), 1)));
    const float wet = mix_percent * 0.01f;
    const float dry = 1.0f - wet;
    const float gain = gain_of(output_db);

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c) {
        const float* in = inputs[c];
        float* out = outputs[c];
        float state = tone_state[c];
        for (int s = 0; s < count; ++s) {
            // The input is read before out[s] is written, so a channel can be processed in place.
            const float x = std::clamp(in[s], -input_limit, input_limit);
            state += tone * (std::tanh(drive * x) - state);
            const float y = gain * (dry * x + wet * state);
            out[s] = y;
            peak = std::max(peak, std::fabs(y));
        }
        tone_state[c] = state;
    }
    // The 1e-3 floor equals -60 dB and keeps a silent block from reaching log10(0).
    level_db = std::clamp(20.0f * std::log10(std::max(peak, 1e-3f)), -60.0f, 6.0f);
}

#include "mydsp.h"

#include <math.h>

#include <algorithm>
#include <initializer_list>

#include "filters.h"
#include "output_stage.h"

namespace {

// Initial control values, shared by the control description and the reset.
constexpr float ctrl_value_in_init = 60.0f;
constexpr float notch_freq_init = 1000.0f;
constexpr float notch_gain_init = 0.17f;  // about -15.4 dB at the centre
constexpr float hardness_init = 0.5f;
constexpr float hp_freq_init = 0.135f;
constexpr float hp_tracking_init = 0.09f;
constexpr float hp_q_init = 4.88f;
constexpr float lp_freq_init = 0.49f;
constexpr float lp_tracking_init = 0.09f;
constexpr float lp_q_init = 5.61f;
constexpr float notch_q_init = 2.0f;
constexpr float torque_init = 0.333f;
constexpr float freq_init = 200.0f;
constexpr float index_init = 36.46f;
constexpr float ratio_init = 1.03f;

// Control smoothers and the pitch glide: one-pole, about 1000 frames.
constexpr float smoothing_pole = 0.999f;
constexpr float smoothing_gain = 0.001f;

inline void smooth(float (&value)[2], float target)
{
    value[0] = value[1] * smoothing_pole + target;
}

// Envelope pole for a time constant tau in s; tau = T / 6.91 covers 60 dB
// in T. A tau too small to divide by gives an immediate step.
inline float envelope_pole(float tau, float inv_rate)
{
    return fabsf(tau) < 1.1920929e-07f ? 0.0f : expf(-(inv_rate / tau));
}

// Turns the quadrature pair (c, s) by 2 atan(t), one frame's phase step for
// t = tan(pi f / rate). The first frame's impulse starts a unit cosine.
inline void rotate(float (&c)[2], float (&s)[2], float t, float impulse)
{
    const float x = c[1] + impulse;
    const float u = ((x - s[1] * t) * t) / (t * t + 1.0f);
    s[0] = (u + u) + s[1];
    c[0] = x - (s[1] + s[0]) * t;
}

template <typename T>
inline void advance(T (&history)[2])
{
    history[1] = history[0];
}

inline void advance(float (&history)[3])
{
    history[2] = history[1];
    history[1] = history[0];
}

}  // namespace

int mydsp::getNumInputs()
{
    return 0;
}

int mydsp::getNumOutputs()
{
    return 2;
}

int mydsp::getInputRate(int /*channel*/)
{
    return -1;
}

int mydsp::getOutputRate(int channel)
{
    return channel == 0 || channel == 1 ? 1 : -1;
}

int mydsp::getSampleRate()
{
    return sample_rate;
}

void mydsp::init(int rate)
{
    instanceInit(rate);
}

void mydsp::instanceInit(int rate)
{
    instanceConstants(rate);
    instanceResetUserInterface();
    instanceClear();
}

void mydsp::instanceConstants(int rate)
{
    sample_rate = rate;
    clamped_rate = std::min(std::max(1.0f, static_cast<float>(sample_rate)), 192000.0f);
    inv_rate = 1.0f / clamped_rate;
    two_pi_over_rate = 6.2831855f * inv_rate;
    pi_over_rate = 3.1415927f * inv_rate;
    knee_pole = expf(-2500.0f * inv_rate);
    knee_weight = 1.0f - knee_pole;
    attack_pole = expf(-1250.0f * inv_rate);
    release_pole = expf(-2.0f * inv_rate);
}

void mydsp::instanceResetUserInterface()
{
    ctrl_value_in = ctrl_value_in_init;
    notch_freq = notch_freq_init;
    notch_gain = notch_gain_init;
    hardness = hardness_init;
    hp_freq = hp_freq_init;
    hp_tracking = hp_tracking_init;
    hp_q = hp_q_init;
    lp_freq = lp_freq_init;
    lp_tracking = lp_tracking_init;
    lp_q = lp_q_init;
    notch_q = notch_q_init;
    torque = torque_init;
    freq = freq_init;
    gate = 0.0f;
    index = index_init;
    ratio = ratio_init;
}

void mydsp::instanceClear()
{
    for (int32_t& v : started) v = 0;
    for (float* history : {notch_freq_s, lp_freq_s, gate_hist, pitch_s, lp_tracking_s, torque_s, env, ratio_s,
                           mod_cos, mod_sin, index_s, car_cos, car_sin, hp_freq_s, hp_tracking_s, hp_q_s,
                           hp1_l, hp2_l, hp3_l, lp_q_s, lp1_l, lp2_l, lp3_l, hardness_s, notch_q_s,
                           notch_gain_s, hp1_r, hp2_r, hp3_r, lp1_r, lp2_r, lp3_r, level_env, gr_db}) {
        history[0] = 0.0f;
        history[1] = 0.0f;
    }
    for (float* history : {eq_l, eq_r}) {
        history[0] = 0.0f;
        history[1] = 0.0f;
        history[2] = 0.0f;
    }
}

mydsp* mydsp::clone()
{
    return new mydsp();
}

void mydsp::buildUserInterface(UI* ui)
{
    // Byte order of the labels; each declare is for the control added next.
    ui->openVerticalBox("Morvandel_42qx");
    ui->declare(&ctrl_value_in, "midi", "ctrl 1");
    ui->addHorizontalSlider("Ctrl Value IN (Ctrl 1)", &ctrl_value_in, ctrl_value_in_init, 0.0f, 127.0f, 1.0f);
    ui->addHorizontalSlider("FreqNotch", &notch_freq, notch_freq_init, 100.0f, 1000.0f, 1.0f);
    ui->declare(&notch_gain, "unit", "lin");
    ui->addHorizontalSlider("Gain", &notch_gain, notch_gain_init, 0.0f, 8.0f, 0.01f);
    ui->addHorizontalSlider("Harhdness", &hardness, hardness_init, 0.5f, 10.0f, 0.001f);
    ui->addHorizontalSlider("High Pass Freq", &hp_freq, hp_freq_init, 0.0f, 1.0f, 0.001f);
    ui->addHorizontalSlider("High Pass Keyboard Tracking", &hp_tracking, hp_tracking_init, 0.0f, 1.0f, 0.001f);
    ui->addHorizontalSlider("High Pass Q", &hp_q, hp_q_init, 0.5f, 10.0f, 0.01f);
    ui->addHorizontalSlider("Low Pass Freq", &lp_freq, lp_freq_init, 0.0f, 1.0f, 0.001f);
    ui->addHorizontalSlider("Low Pass Keyboard Tracking", &lp_tracking, lp_tracking_init, 0.0f, 1.0f, 0.001f);
    ui->addHorizontalSlider("Low Pass Q", &lp_q, lp_q_init, 0.5f, 7.9f, 0.01f);
    ui->addHorizontalSlider("Q", &notch_q, notch_q_init, 0.1f, 100.0f, 0.01f);
    ui->addHorizontalSlider("Torque", &torque, torque_init, 0.125f, 1.0f, 0.01f);
    ui->addNumEntry("freq", &freq, freq_init, 40.0f, 2000.0f, 0.01f);
    ui->addButton("gate", &gate);
    ui->addHorizontalSlider("index", &index, index_init, 0.0f, 500.0f, 0.01f);
    ui->addHorizontalSlider("ratio", &ratio, ratio_init, 0.0f, 8.0f, 0.01f);
    ui->closeBox();
}

void mydsp::metadata(Meta* m)
{
    // Ascending byte order of the key.
    m->declare("author", "Morvandel_42qx developers");
    m->declare("copyright", "(c) 2026 the Morvandel_42qx developers");
    m->declare("filename", "Morvandel_42qx");
    m->declare("license", "GPLv2.0");
    m->declare("name", "Morvandel_42qx");
    m->declare("version", "0.0.1");
}

void mydsp::compute(int count, float** /*inputs*/, float** outputs)
{
    if (count <= 0) return;
    float* const out_left = outputs[0];
    float* const out_right = outputs[1];

    // Every control cell is read once per block.
    const float notch_freq_target = smoothing_gain * notch_freq;
    const float lp_freq_target = smoothing_gain * lp_freq;
    const float lp_tracking_target = smoothing_gain * lp_tracking;
    const float torque_target = smoothing_gain * torque;
    const float ratio_target = smoothing_gain * ratio;
    const float index_target = smoothing_gain * index;
    const float hp_freq_target = smoothing_gain * hp_freq;
    const float hp_tracking_target = smoothing_gain * hp_tracking;
    const float hp_q_target = smoothing_gain * hp_q;
    const float lp_q_target = smoothing_gain * lp_q;
    const float hardness_target = smoothing_gain * hardness;
    const float notch_q_target = smoothing_gain * notch_q;
    const float notch_gain_target = smoothing_gain * notch_gain;
    const float in_level = ctrl_value_in * 0.007874016f;  // 1/127
    const float gate_value = gate;
    const float gate_on = gate_value > 0.0f ? 1.0f : 0.0f;
    const float pitch_target = freq;

    for (int i = 0; i < count; ++i) {
        started[0] = 1;
        const float impulse = static_cast<float>(1 - started[1]);

        // Smoothers.
        smooth(notch_freq_s, notch_freq_target);
        smooth(lp_freq_s, lp_freq_target);
        smooth(lp_tracking_s, lp_tracking_target);
        smooth(torque_s, torque_target);
        smooth(ratio_s, ratio_target);
        smooth(index_s, index_target);
        smooth(hp_freq_s, hp_freq_target);
        smooth(hp_tracking_s, hp_tracking_target);
        smooth(hp_q_s, hp_q_target);
        smooth(lp_q_s, lp_q_target);
        smooth(hardness_s, hardness_target);
        smooth(notch_q_s, notch_q_target);
        smooth(notch_gain_s, notch_gain_target);

        // Pitch: glides toward "freq", jumps to it when the gate changes to
        // anything but 0. 1 - 0.999 is rounded in single precision.
        gate_hist[0] = gate_value;
        const float keep = (gate_value == gate_hist[1] || gate_value == 0.0f) ? 1.0f : 0.0f;
        pitch_s[0] = (pitch_s[1] * smoothing_pole) * keep + (1.0f - keep * smoothing_pole) * pitch_target;

        // Envelope: attack "Torque" s while the gate is above 0, release 0.5 s.
        const float tau = gate_value > 0.0f ? torque_s[0] * 0.1447178f : 0.072358899f;
        const float pole = envelope_pole(tau, inv_rate);
        env[0] = (1.0f - pole) * gate_on + pole * env[1];
        const float sweep = pitch_s[0] * env[0];  // Hz

        // Oscillators: the modulator's sine deviates the carrier by "index" Hz.
        rotate(mod_cos, mod_sin, tanf((ratio_s[0] * pi_over_rate) * sweep), impulse);
        rotate(car_cos, car_sin, tanf((index_s[0] * mod_sin[0] + sweep) * pi_over_rate), impulse);
        const float amp = env[0] * in_level;
        const float in_left = amp * car_cos[0];
        const float in_right = amp * car_sin[0];

        // Filters.
        const stages::highpass_coefficients hp =
            stages::make_highpass(hp_freq_s[0], hp_tracking_s[0], hp_q_s[0], pitch_s[0], two_pi_over_rate);
        const stages::lowpass_coefficients lp =
            stages::make_lowpass(lp_freq_s[0], lp_tracking_s[0], lp_q_s[0], pitch_s[0], two_pi_over_rate);
        const float filtered_left =
            stages::lowpass_step(lp, stages::highpass_step(hp, in_left, hp1_l, hp2_l, hp3_l), lp1_l, lp2_l, lp3_l);
        const float filtered_right =
            stages::lowpass_step(lp, stages::highpass_step(hp, in_right, hp1_r, hp2_r, hp3_r), lp1_r, lp2_r, lp3_r);

        // Output stage.
        const stages::peaking_eq_coefficients eq =
            stages::make_peaking_eq(notch_freq_s[0], notch_q_s[0], notch_gain_s[0], two_pi_over_rate);
        const float eq_left = stages::peaking_eq_step(eq, stages::saturate(hardness_s[0], filtered_left), eq_l);
        const float eq_right = stages::peaking_eq_step(eq, stages::saturate(hardness_s[0], filtered_right), eq_r);
        const float peak_sum = fabsf(eq_left * eq.ia0) + fabsf(eq_right * eq.ia0);
        level_env[0] = stages::follow_level(peak_sum, level_env[1], attack_pole, release_pole);
        gr_db[0] = stages::gain_change_db(level_env[0], gr_db[1], knee_pole, knee_weight);
        const float comp_gain = stages::gain_from_db(gr_db[0]);
        out_left[i] = (eq_left * comp_gain) * eq.ia0;
        out_right[i] = (eq_right * comp_gain) * eq.ia0;

        // History advance.
        advance(started);
        advance(notch_freq_s);
        advance(lp_freq_s);
        advance(gate_hist);
        advance(pitch_s);
        advance(lp_tracking_s);
        advance(torque_s);
        advance(env);
        advance(ratio_s);
        advance(mod_cos);
        advance(mod_sin);
        advance(index_s);
        advance(car_cos);
        advance(car_sin);
        advance(hp_freq_s);
        advance(hp_tracking_s);
        advance(hp_q_s);
        advance(hp1_l);
        advance(hp2_l);
        advance(hp3_l);
        advance(lp_q_s);
        advance(lp1_l);
        advance(lp2_l);
        advance(lp3_l);
        advance(hardness_s);
        advance(notch_q_s);
        advance(notch_gain_s);
        advance(eq_l);
        advance(hp1_r);
        advance(hp2_r);
        advance(hp3_r);
        advance(lp1_r);
        advance(lp2_r);
        advance(lp3_r);
        advance(eq_r);
        advance(level_env);
        advance(gr_db);
    }
}

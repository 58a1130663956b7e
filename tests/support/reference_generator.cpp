/*
 * Renders one synthesiser voice frame by frame: smoothed controls and an envelope drive a
 * modulator and a carrier, whose cosine and sine become left and right and pass through filters, a
 * tanh stage with an equaliser, and a compressor. init must run before compute, because it sets
 * the rate constants and clears the histories. Within a frame, stages write index 0 from index 1,
 * and the shifts at the end turn the new values into the next frame's past. The scenario functions
 * derive their values from a frame or block number alone, so a block can be produced without its
 * predecessors.
 */
#include "reference_generator.h"

#include <math.h>

#include <algorithm>
#include <cstring>
#include <iterator>

const char* const reference_generator::labels[control_count] = {
    "Ctrl Value IN (Ctrl 1)",
    "FreqNotch",
    "Gain",
    "Harhdness",
    "High Pass Freq",
    "High Pass Keyboard Tracking",
    "High Pass Q",
    "Low Pass Freq",
    "Low Pass Keyboard Tracking",
    "Low Pass Q",
    "Q",
    "Torque",
    "freq",
    "gate",
    "index",
    "ratio",
};

const float reference_generator::initial_values[control_count] = {
    60.0f, 1000.0f, 0.17f, 0.5f, 0.135f, 0.09f, 4.88f, 0.49f, 0.09f, 5.61f, 2.0f, 0.333f, 200.0f, 0.0f, 36.46f, 1.03f,
};

const float reference_generator::minimum_values[control_count] = {
    0.0f, 100.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.1f, 0.125f, 40.0f, 0.0f, 0.0f, 0.0f,
};

const float reference_generator::maximum_values[control_count] = {
    127.0f, 1000.0f, 8.0f, 10.0f, 1.0f, 1.0f, 10.0f, 1.0f, 1.0f, 7.9f, 100.0f, 1.0f, 2000.0f, 1.0f, 500.0f, 8.0f,
};

namespace {

template <typename T>
void shift(T (&h)[2])
{
    h[1] = h[0];
}

void shift(float (&h)[3])
{
    // The oldest value goes first; in the other order h[0] would end up in both later slots.
    h[2] = h[1];
    h[1] = h[0];
}

// One-pole control smoother, pole 0.999.
void smooth(float (&h)[2], float target)
{
    // The target must already be scaled by 0.001, which is 1 - 0.999, so that the result settles
    // at the control's own value: a Q of 5.61 adds 0.00561 per frame and settles at 0.00561 /
    // 0.001 = 5.61. After init it climbs there from 0.
    h[0] = h[1] * 0.999f + target;
}

// Turns the pair (c, s) by the angle whose half has the tangent t, keeping its length. With c = 1,
// s = 0 and t = 1, u is 0.5, s becomes 1 and c becomes 0, a quarter turn. The impulse gives the
// pair its length; without it both would stay 0.
void rotate(float (&c)[2], float (&s)[2], float t, float impulse)
{
    const float x = c[1] + impulse;
    const float u = ((x - s[1] * t) * t) / (t * t + 1.0f);
    s[0] = (u + u) + s[1];
    c[0] = x - (s[1] + s[0]) * t;
}

// The position x = f + 0.0005 * k_t * pitch is mapped exponentially to 10^(3x + 1). The bilinear
// corner is twice that, as the tangent takes two pi over the rate instead of pi: x = 0 gives 20 Hz
// and x = 1 gives 20 kHz.
float cutoff(float f, float k_t, float pitch, float two_pi_over_rate)
{
    return tanf(exp10f((k_t * 0.0005f * pitch + f) * 3.0f + 1.0f) * two_pi_over_rate);
}

}  // namespace

void reference_generator::init(int rate)
{
    // Rates are held between 1 and 192000, so the inverse stays finite and positive.
    float clamped = rate > 1 ? static_cast<float>(rate) : 1.0f;
    if (clamped > 192000.0f) clamped = 192000.0f;
    inv_rate_ = 1.0f / clamped;
    two_pi_over_rate_ = 6.2831855f * inv_rate_;
    pi_over_rate_ = 3.1415927f * inv_rate_;
    // Each pole is exp(-1 / (time * rate)): 2500 stands for 0.4 ms, 1250 for 0.8 ms and 2 for half
    // a second.
    knee_pole_ = expf(-2500.0f * inv_rate_);
    knee_weight_ = 1.0f - knee_pole_;
    attack_pole_ = expf(-1250.0f * inv_rate_);
    release_pole_ = expf(-2.0f * inv_rate_);
    std::copy(std::begin(initial_values), std::end(initial_values), controls);
    std::memset(&state, 0, sizeof state);
}

void reference_generator::compute(int count, float* left, float* right)
{
    if (count <= 0) return;
    histories& h = state;

    const float notch_freq_t = 0.001f * controls[notch_freq];
    const float lp_freq_t = 0.001f * controls[lp_freq];
    const float lp_tracking_t = 0.001f * controls[lp_tracking];
    const float torque_t = 0.001f * controls[torque];
    const float ratio_t = 0.001f * controls[ratio];
    const float index_t = 0.001f * controls[index];
    const float hp_freq_t = 0.001f * controls[hp_freq];
    const float hp_tracking_t = 0.001f * controls[hp_tracking];
    const float hp_q_t = 0.001f * controls[hp_q];
    const float lp_q_t = 0.001f * controls[lp_q];
    const float hardness_t = 0.001f * controls[hardness];
    const float notch_q_t = 0.001f * controls[notch_q];
    const float notch_gain_t = 0.001f * controls[notch_gain];
    // The factor is 1 / 127, so a controller value of 127 gives full level.
    const float in_level = controls[ctrl_value_in] * 0.007874016f;
    const float gate_value = controls[gate];
    const float gate_on = gate_value > 0.0f ? 1.0f : 0.0f;
    // Left unscaled, unlike the targets above, because the pitch smoother applies its own weight.
    const float pitch_target = controls[freq];

    for (int i = 0; i < count; ++i) {
        h.started[0] = 1;
        // started[1] is 0 only in the first frame after init, so the oscillators are set going
        // once and then run on across notes.
        const float impulse = static_cast<float>(1 - h.started[1]);

        smooth(h.notch_freq_s, notch_freq_t);
        smooth(h.lp_freq_s, lp_freq_t);
        smooth(h.lp_tracking_s, lp_tracking_t);
        smooth(h.torque_s, torque_t);
        smooth(h.ratio_s, ratio_t);
        smooth(h.index_s, index_t);
        smooth(h.hp_freq_s, hp_freq_t);
        smooth(h.hp_tracking_s, hp_tracking_t);
        smooth(h.hp_q_s, hp_q_t);
        smooth(h.lp_q_s, lp_q_t);
        smooth(h.hardness_s, hardness_t);
        smooth(h.notch_q_s, notch_q_t);
        smooth(h.notch_gain_s, notch_gain_t);

        h.gate_hist[0] = gate_value;
        // keep is 0 only in a frame where the gate changes to a nonzero value. The pitch then
        // jumps straight to its target; in other frames it glides there with a weight of 0.001,
        // also during the release.
        const float keep = (gate_value == h.gate_hist[1] || gate_value == 0.0f) ? 1.0f : 0.0f;
        h.pitch_s[0] = (h.pitch_s[1] * 0.999f) * keep + (1.0f - keep * 0.999f) * pitch_target;

        // The time constant follows torque while the gate is on (0.333 gives about 48 ms) and is a
        // fixed 72 ms once it is off.
        const float tau = gate_value > 0.0f ? h.torque_s[0] * 0.1447178f : 0.072358899f;
        // A time constant near zero would make the division blow up; a pole of 0 lets the envelope
        // reach its target at once.
        const float pole = fabsf(tau) < 1.1920929e-07f ? 0.0f : expf(-(inv_rate_ / tau));
        h.env[0] = (1.0f - pole) * gate_on + pole * h.env[1];
        // The envelope scales pitch as well as level, so a note sweeps up at its start and down in
        // its release.
        const float sweep = h.pitch_s[0] * h.env[0];

        // The modulator has to advance first, since the carrier's frequency uses mod_sin[0] of
        // this same frame.
        rotate(h.mod_cos, h.mod_sin, tanf((h.ratio_s[0] * pi_over_rate_) * sweep), impulse);
        rotate(h.car_cos, h.car_sin, tanf((h.index_s[0] * h.mod_sin[0] + sweep) * pi_over_rate_), impulse);
        const float amp = h.env[0] * in_level;
        const float x_l = amp * h.car_cos[0];
        const float x_r = amp * h.car_sin[0];

        // High-pass coefficients.
        const float hg = cutoff(h.hp_freq_s[0], h.hp_tracking_s[0], h.pitch_s[0], two_pi_over_rate_);
        const float hG = 1.0f / (1.0f + hg);
        const float ha = hg * hG;
        // The resonance feedback is proportional to Q - 0.707: at a Q of 0.707 it vanishes and hD
        // is 1. The low-pass treats its own Q the same way.
        const float hk = h.hp_q_s[0] - 0.707f;
        const float hD = 1.0f / (1.0f + (((hg * hk) * hG) * 0.21521576f) * (ha - 1.0f));

        // Low-pass coefficients.
        const float lg = cutoff(h.lp_freq_s[0], h.lp_tracking_s[0], h.pitch_s[0], two_pi_over_rate_);
        const float lG = 1.0f / (lg + 1.0f);
        const float la = lg * lG;
        const float lb = 1.0f - la;
        const float lk = h.lp_q_s[0] - 0.707f;
        const float lK = 0.21521576f * lk;
        const float lc = lb * lK;
        const float lD = 1.0f / (1.0f - ((lk * lG) * 0.21521576f) * (lb * lg));

        // Both channels share the coefficients captured here, but each passes its own histories:
        // s1 to s3 belong to the high-pass, t1 to t3 to the low-pass that takes its output.
        const auto filter = [&](float x, float(&s1)[2], float(&s2)[2], float(&s3)[2], float(&t1)[2],
                                float(&t2)[2], float(&t3)[2]) {
            const float d = x - s3[1];
            const float y1 = (s1[1] - d * hg - s2[1] * ha) * hG + d;
            const float hp_out = y1 * hD;
            const float fb = ((hk * hD) * 0.21521576f) * y1;
            const float w = (fb - s2[1]) * ha;
            s1[0] = 2.0f * ((((-s2[1]) - s1[1]) + fb - w) * ha) + s1[1];
            s2[0] = 2.0f * w + s2[1];
            s3[0] = 2.0f * ((d * hg) * hG) + s3[1];

            const float e = (hp_out - t3[1]) * lg;
            const float u = ((t3[1] - t2[1] * lG) + (lc * t1[1] + e) * lG) * lD;
            const float v = ((u - t1[1]) * lg) * lG;
            const float y = v + t1[1];
            t1[0] = 2.0f * v + t1[1];
            t2[0] = 2.0f * (((lK * y - t2[1]) * lg) * lG) + t2[1];
            t3[0] = 2.0f * (e * lG) + t3[1];
            return y;
        };
        const float y_l = filter(x_l, h.hp1_l, h.hp2_l, h.hp3_l, h.lp1_l, h.lp2_l, h.lp3_l);
        const float y_r = filter(x_r, h.hp1_r, h.hp2_r, h.hp3_r, h.lp1_r, h.lp2_r, h.lp3_r);

        // Equaliser coefficients. max(v, bound) keeps v unless v < bound, so
        // a NaN passes through.
        const float omega = std::max(h.notch_freq_s[0], 0.0f) * two_pi_over_rate_;
        const float m = cosf(omega) * -2.0f;
        const float qc = std::max(h.notch_q_s[0], 0.001f);
        const float alpha = ((1.0f / qc) * sinf(omega)) * 0.5f;
        // The gain at the centre frequency is A squared, hence the root: 0.17 gives an A of about
        // 0.41. The lower bound keeps alpha / A finite when the gain is zero or negative.
        const float A = sqrtf(std::max(h.notch_gain_s[0], 0.00001f));
        const float na = 1.0f - alpha / A;
        const float ia0 = 1.0f / (1.0f + alpha / A);
        const float nb = 1.0f - alpha * A;
        const float pb = 1.0f + alpha * A;

        const auto equalise = [&](float y, float(&w)[3]) {
            const float sat = tanhf(h.hardness_s[0] * y);
            w[0] = sat - (na * w[2] + m * w[1]) * ia0;
            // The result is not yet divided by 1 + alpha / A; the level detector and the outputs
            // below each multiply by ia0 for that.
            return (nb * w[2] + m * w[1]) + pb * w[0];
        };
        const float e_l = equalise(y_l, h.eq_l);
        const float e_r = equalise(y_r, h.eq_r);

        // Compressor.
        const float peak_sum = fabsf(e_l * ia0) + fabsf(e_r * ia0);
        // One level, the sum of both channels' magnitudes, sets the gain for both, so the stereo
        // balance is kept. Rising levels use the fast pole, falling ones the slow pole.
        const float p = peak_sum >= h.level_env[1] ? attack_pole_ : release_pole_;
        h.level_env[0] = (1.0f - p) * peak_sum + p * h.level_env[1];
        // Reduction starts at -6 dB. A level of 1.0 is 6 dB over, which settles at -0.75 * 6 =
        // -4.5 dB, a gain of about 0.6. For silence the logarithm is minus infinity, and the bound
        // turns it into no reduction.
        const float over = std::max(20.0f * log10f(h.level_env[0]) + 6.0f, 0.0f);
        h.gr_db[0] = (knee_weight_ * -0.75f) * over + knee_pole_ * h.gr_db[1];
        const float comp_gain = exp10f(h.gr_db[0] * 0.05f);
        left[i] = (e_l * comp_gain) * ia0;
        right[i] = (e_r * comp_gain) * ia0;

#define REFERENCE_SHIFT_SMOOTHED(name) shift(h.name##_s);
#define REFERENCE_SHIFT_SECTION(name) shift(h.name##_l), shift(h.name##_r);
#define REFERENCE_SHIFT_HISTORY(type, name, frames) shift(h.name);
        // This must stay last in the frame, as the stages above read index 1 as the previous
        // frame.
        MYDSP_SMOOTHED_CONTROLS(REFERENCE_SHIFT_SMOOTHED)
        MYDSP_FILTER_SECTIONS(REFERENCE_SHIFT_SECTION)
        MYDSP_HISTORIES(REFERENCE_SHIFT_HISTORY)
#undef REFERENCE_SHIFT_HISTORY
#undef REFERENCE_SHIFT_SECTION
#undef REFERENCE_SHIFT_SMOOTHED
    }
}

namespace reference_scenario {

void held_note(float* controls)
{
    std::copy(std::begin(reference_generator::initial_values), std::end(reference_generator::initial_values),
              controls);
    controls[reference_generator::gate] = 1.0f;
}

void pattern(int rate, long first_frame, float* controls)
{
    static constexpr float note_freqs[] = {110.0f, 220.0f, 164.81f, 329.63f, 440.0f, 246.94f, 82.41f, 587.33f};
    constexpr long note_count = static_cast<long>(sizeof note_freqs / sizeof note_freqs[0]);
    // At 48000 Hz this is 12000 frames. Frame 30000 lies in toggle 2, so the gate is on and the
    // second note, 220 Hz, plays; after eight notes the list starts again. The rate must be at
    // least 4, or the division below is by zero.
    const long half_note = rate / 4;
    const long toggles = first_frame / half_note;
    controls[reference_generator::gate] = toggles % 2 == 0 ? 1.0f : 0.0f;
    controls[reference_generator::freq] = note_freqs[(toggles / 2) % note_count];
}

namespace {

// A number in [0, 1) for (block, control): splitmix64, so that any block's
// values can be had without a generator state.
double unit_random(long block, int control)
{
    // Unsigned arithmetic wraps by definition. Adding 1 to the control keeps block 0, control 0
    // away from a z of 0, which the mixing steps would leave at 0.
    uint64_t z = static_cast<uint64_t>(block) * 0x9E3779B97F4A7C15ull +
                 static_cast<uint64_t>(control + 1) * 0xD1B54A32D192ED03ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, and dividing by 2^53 keeps the result below 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

float draw(long block, int control, double low, double high)
{
    // Rounding to float can still turn a value just under high into high itself.
    return static_cast<float>(low + unit_random(block, control) * (high - low));
}

}  // namespace

void automation(long block, float* controls)
{
    using g = reference_generator;
    for (int c = 0; c < g::control_count; ++c) controls[c] = draw(block, c, g::minimum_values[c], g::maximum_values[c]);
    // x = freq + 0.0005 tracking pitch stays at or below 1.0: corners up to 20 kHz.
    controls[g::hp_freq] = draw(block, g::hp_freq, 0.0, 0.8);
    controls[g::lp_freq] = draw(block, g::lp_freq, 0.0, 0.8);
    // At the highest freq of 2000 a tracking of 0.2 adds 0.0005 * 0.2 * 2000 = 0.2 to the corner's
    // 0.8 at most.
    controls[g::hp_tracking] = draw(block, g::hp_tracking, 0.0, 0.2);
    controls[g::lp_tracking] = draw(block, g::lp_tracking, 0.0, 0.2);
}

void random_controls(long block, float* controls, float margin)
{
    using g = reference_generator;
    for (int c = 0; c < g::control_count; ++c) {
        const double low = g::minimum_values[c];
        const double span = g::maximum_values[c] - low;
        // With a margin of 0.5, a control ranging from 0 to 8 is drawn between -4 and 12.
        controls[c] = draw(block, c, low - margin * span, low + (1.0 + margin) * span);
    }
}

}  // namespace reference_scenario

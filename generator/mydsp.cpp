#include "mydsp.h"

#include <math.h>

#include <algorithm>
#include <cstring>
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

// compute runs its chain in passes over up to this many frames at a time;
// the values handed from pass to pass live on the stack (compute's frame is
// about 6 KB).
constexpr int chunk_frames = 64;

// Both channels' values of one frame, in the lanes of one vector: the two
// channels' identical arithmetic runs as one operation, lane by lane.
using stereo = float __attribute__((vector_size(8)));

inline void smooth(float& value, float target)
{
    value = value * smoothing_pole + target;
}

// Envelope pole for a time constant tau in s; tau = T / 6.91 covers 60 dB
// in T. A tau too small to divide by gives an immediate step.
inline float envelope_pole(float tau, float inv_rate)
{
    return fabsf(tau) < 1.1920929e-07f ? 0.0f : expf(-(inv_rate / tau));
}

// An oscillator's cosine and sine component.
struct quadrature {
    float c;
    float s;
};

// Turns the pair by 2 atan(t), one frame's phase step for t = tan(pi f /
// rate). The first frame's impulse starts a unit cosine; later frames add 0,
// which still turns a -0 into +0.
inline void rotate(quadrature& q, float t, float impulse)
{
    const float x = q.c + impulse;
    const float u = ((x - q.s * t) * t) / (t * t + 1.0f);
    const float s = (u + u) + q.s;
    q = {x - (q.s + s) * t, s};
}

inline uint32_t bits_of(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The last result of a pure function of N floats and the inputs it came
// from. Inputs with the same bits give the same result bits, so the result
// is reused instead of recomputed: once the smoothers, the pitch and the
// envelope have reached their fixed points most coefficients stop changing.
// Bits, not ==: 0 == -0 and NaN != NaN.
template <typename Result, int N>
class reused {
public:
    template <typename Compute, typename... Inputs>
    const Result& get(Compute compute, Inputs... inputs)
    {
        static_assert(sizeof...(Inputs) == N);
        const uint32_t key[N] = {bits_of(inputs)...};
        if (!valid_ || !std::equal(key, key + N, key_)) {
            std::copy(key, key + N, key_);
            result_ = compute(inputs...);
            valid_ = true;
        }
        return result_;
    }

private:
    uint32_t key_[N] = {};
    Result result_{};
    bool valid_ = false;
};

// A history pair of the left and the right channel, as one stereo history.
template <size_t N>
inline void load(stereo (&h)[N], const float (&left)[N], const float (&right)[N])
{
    for (size_t k = 0; k < N; ++k) h[k] = stereo{left[k], right[k]};
}

template <size_t N>
inline void store(const stereo (&h)[N], float (&left)[N], float (&right)[N])
{
    for (size_t k = 0; k < N; ++k) {
        left[k] = h[k][0];
        right[k] = h[k][1];
    }
}

// The end-of-frame history advance.
template <typename T>
inline void advance(T (&history)[2])
{
    history[1] = history[0];
}

template <typename T>
inline void advance(T (&history)[3])
{
    history[2] = history[1];
    history[1] = history[0];
}

// What the smoothers, pitch and envelope carry from one frame to the next.
struct control_state {
    float notch_freq;
    float lp_freq;
    float lp_tracking;
    float torque;
    float ratio;
    float index;
    float hp_freq;
    float hp_tracking;
    float hp_q;
    float lp_q;
    float hardness;
    float notch_q;
    float notch_gain;
    float gate;   // the previous frame's
    float pitch;  // Hz
    float env;
};

// What they give each frame for the passes after.
struct frame_controls : control_state {
    float sweep;  // pitch times envelope, Hz
    float amp;    // envelope times input level
};

// Smoothers, pitch and envelope. Reads every control cell once, when built
// at the start of the block.
class control_pass {
public:
    explicit control_pass(const mydsp& g)
        : notch_freq_(smoothing_gain * g.notch_freq),
          lp_freq_(smoothing_gain * g.lp_freq),
          lp_tracking_(smoothing_gain * g.lp_tracking),
          torque_(smoothing_gain * g.torque),
          ratio_(smoothing_gain * g.ratio),
          index_(smoothing_gain * g.index),
          hp_freq_(smoothing_gain * g.hp_freq),
          hp_tracking_(smoothing_gain * g.hp_tracking),
          hp_q_(smoothing_gain * g.hp_q),
          lp_q_(smoothing_gain * g.lp_q),
          hardness_(smoothing_gain * g.hardness),
          notch_q_(smoothing_gain * g.notch_q),
          notch_gain_(smoothing_gain * g.notch_gain),
          in_level_(g.ctrl_value_in * 0.007874016f),  // 1/127
          gate_(g.gate),
          gate_on_(g.gate > 0.0f ? 1.0f : 0.0f),
          pitch_target_(g.freq),
          inv_rate_(g.inv_rate)
    {
    }

    void run(mydsp& g, int n, frame_controls* frames)
    {
        control_state s{g.notch_freq_s[1], g.lp_freq_s[1],  g.lp_tracking_s[1], g.torque_s[1],
                        g.ratio_s[1],      g.index_s[1],    g.hp_freq_s[1],     g.hp_tracking_s[1],
                        g.hp_q_s[1],       g.lp_q_s[1],     g.hardness_s[1],    g.notch_q_s[1],
                        g.notch_gain_s[1], g.gate_hist[1],  g.pitch_s[1],       g.env[1]};
        // A frame that leaves the state as it found it has reached a fixed
        // point: the chunk's other frames are the same frame again.
        const control_state first = s;
        frames[0] = step(s);
        if (std::memcmp(&first, &s, sizeof s) == 0)
            std::fill(frames + 1, frames + n, frames[0]);
        else
            for (int i = 1; i < n; ++i) frames[i] = step(s);

        g.notch_freq_s[0] = g.notch_freq_s[1] = s.notch_freq;
        g.lp_freq_s[0] = g.lp_freq_s[1] = s.lp_freq;
        g.lp_tracking_s[0] = g.lp_tracking_s[1] = s.lp_tracking;
        g.torque_s[0] = g.torque_s[1] = s.torque;
        g.ratio_s[0] = g.ratio_s[1] = s.ratio;
        g.index_s[0] = g.index_s[1] = s.index;
        g.hp_freq_s[0] = g.hp_freq_s[1] = s.hp_freq;
        g.hp_tracking_s[0] = g.hp_tracking_s[1] = s.hp_tracking;
        g.hp_q_s[0] = g.hp_q_s[1] = s.hp_q;
        g.lp_q_s[0] = g.lp_q_s[1] = s.lp_q;
        g.hardness_s[0] = g.hardness_s[1] = s.hardness;
        g.notch_q_s[0] = g.notch_q_s[1] = s.notch_q;
        g.notch_gain_s[0] = g.notch_gain_s[1] = s.notch_gain;
        g.gate_hist[0] = g.gate_hist[1] = s.gate;
        g.pitch_s[0] = g.pitch_s[1] = s.pitch;
        g.env[0] = g.env[1] = s.env;
    }

private:
    frame_controls step(control_state& s)
    {
        smooth(s.notch_freq, notch_freq_);
        smooth(s.lp_freq, lp_freq_);
        smooth(s.lp_tracking, lp_tracking_);
        smooth(s.torque, torque_);
        smooth(s.ratio, ratio_);
        smooth(s.index, index_);
        smooth(s.hp_freq, hp_freq_);
        smooth(s.hp_tracking, hp_tracking_);
        smooth(s.hp_q, hp_q_);
        smooth(s.lp_q, lp_q_);
        smooth(s.hardness, hardness_);
        smooth(s.notch_q, notch_q_);
        smooth(s.notch_gain, notch_gain_);

        // Pitch: glides toward "freq", jumps to it when the gate changes to
        // anything but 0. 1 - 0.999 is rounded in single precision.
        const float keep = (gate_ == s.gate || gate_ == 0.0f) ? 1.0f : 0.0f;
        s.gate = gate_;
        s.pitch = (s.pitch * smoothing_pole) * keep + (1.0f - keep * smoothing_pole) * pitch_target_;

        // Envelope: attack "Torque" s while the gate is above 0, release 0.5 s.
        const float tau = gate_ > 0.0f ? s.torque * 0.1447178f : 0.072358899f;
        const float inv_rate = inv_rate_;
        const float pole = pole_.get([inv_rate](float t) { return envelope_pole(t, inv_rate); }, tau);
        s.env = (1.0f - pole) * gate_on_ + pole * s.env;
        return {s, s.pitch * s.env, s.env * in_level_};
    }

    // Smoother targets: 0.001 times the control.
    const float notch_freq_, lp_freq_, lp_tracking_, torque_, ratio_, index_, hp_freq_, hp_tracking_, hp_q_,
        lp_q_, hardness_, notch_q_, notch_gain_;
    const float in_level_;
    const float gate_;
    const float gate_on_;
    const float pitch_target_;
    const float inv_rate_;
    reused<float, 1> pole_;
};

// The modulator and the carrier; gives each frame's two channel inputs.
class oscillator_pass {
public:
    void run(mydsp& g, int n, const frame_controls* frames, stereo* inputs)
    {
        const auto tangent = [](float x) { return tanf(x); };
        const float pi_over_rate = g.pi_over_rate;
        quadrature mod{g.mod_cos[1], g.mod_sin[1]};
        quadrature car{g.car_cos[1], g.car_sin[1]};
        float impulse = static_cast<float>(1 - g.started[1]);

        for (int i = 0; i < n; ++i) {
            const frame_controls& f = frames[i];
            // The modulator's sine deviates the carrier by "index" Hz.
            rotate(mod, modulator_step_.get(tangent, (f.ratio * pi_over_rate) * f.sweep), impulse);
            rotate(car, carrier_step_.get(tangent, (f.index * mod.s + f.sweep) * pi_over_rate), impulse);
            inputs[i] = f.amp * stereo{car.c, car.s};
            impulse = 0.0f;
        }

        g.started[0] = g.started[1] = 1;
        g.mod_cos[0] = g.mod_cos[1] = mod.c;
        g.mod_sin[0] = g.mod_sin[1] = mod.s;
        g.car_cos[0] = g.car_cos[1] = car.c;
        g.car_sin[0] = g.car_sin[1] = car.s;
    }

private:
    reused<float, 1> modulator_step_;
    reused<float, 1> carrier_step_;
};

// High-pass then low-pass filter of both channels, in place.
class filter_pass {
public:
    void run(mydsp& g, int n, const frame_controls* frames, stereo* signal)
    {
        const float two_pi_over_rate = g.two_pi_over_rate;
        const auto highpass = [two_pi_over_rate](float freq, float tracking, float q, float pitch) {
            return stages::make_highpass(freq, tracking, q, pitch, two_pi_over_rate);
        };
        const auto lowpass = [two_pi_over_rate](float freq, float tracking, float q, float pitch) {
            return stages::make_lowpass(freq, tracking, q, pitch, two_pi_over_rate);
        };
        stereo hp1[2], hp2[2], hp3[2], lp1[2], lp2[2], lp3[2];
        load(hp1, g.hp1_l, g.hp1_r);
        load(hp2, g.hp2_l, g.hp2_r);
        load(hp3, g.hp3_l, g.hp3_r);
        load(lp1, g.lp1_l, g.lp1_r);
        load(lp2, g.lp2_l, g.lp2_r);
        load(lp3, g.lp3_l, g.lp3_r);

        for (int i = 0; i < n; ++i) {
            const frame_controls& f = frames[i];
            const auto& hp = highpass_.get(highpass, f.hp_freq, f.hp_tracking, f.hp_q, f.pitch);
            const auto& lp = lowpass_.get(lowpass, f.lp_freq, f.lp_tracking, f.lp_q, f.pitch);
            signal[i] = stages::lowpass_step(lp, stages::highpass_step(hp, signal[i], hp1, hp2, hp3), lp1, lp2, lp3);
            advance(hp1);
            advance(hp2);
            advance(hp3);
            advance(lp1);
            advance(lp2);
            advance(lp3);
        }

        store(hp1, g.hp1_l, g.hp1_r);
        store(hp2, g.hp2_l, g.hp2_r);
        store(hp3, g.hp3_l, g.hp3_r);
        store(lp1, g.lp1_l, g.lp1_r);
        store(lp2, g.lp2_l, g.lp2_r);
        store(lp3, g.lp3_l, g.lp3_r);
    }

private:
    reused<stages::highpass_coefficients, 4> highpass_;
    reused<stages::lowpass_coefficients, 4> lowpass_;
};

// Saturation of both channels, in place. Its argument is the signal itself,
// which repeats only in silence, so it is computed for every frame; the loop
// does nothing else, so that the calls of consecutive frames overlap.
inline void saturate(int n, const frame_controls* frames, stereo* signal)
{
    for (int i = 0; i < n; ++i)
        signal[i] = stereo{stages::saturate(frames[i].hardness, signal[i][0]),
                           stages::saturate(frames[i].hardness, signal[i][1])};
}

// Equaliser and compressor; stores the outputs.
class equaliser_compressor_pass {
public:
    void run(mydsp& g, int n, const frame_controls* frames, const stereo* saturated, float* left, float* right)
    {
        const float two_pi_over_rate = g.two_pi_over_rate;
        const auto equaliser = [two_pi_over_rate](float centre, float q, float gain) {
            return stages::make_peaking_eq(centre, q, gain, two_pi_over_rate);
        };
        const auto gain_from_db = [](float db) { return stages::gain_from_db(db); };
        const float attack_pole = g.attack_pole, release_pole = g.release_pole;
        const float knee_pole = g.knee_pole, knee_weight = g.knee_weight;
        stereo eq[3];
        load(eq, g.eq_l, g.eq_r);
        float level = g.level_env[1];
        float gain_db = g.gr_db[1];

        for (int i = 0; i < n; ++i) {
            const frame_controls& f = frames[i];
            const auto& c = equaliser_.get(equaliser, f.notch_freq, f.notch_q, f.notch_gain);
            const stereo equalised = stages::peaking_eq_step(c, saturated[i], eq);
            advance(eq);
            const stereo scaled = equalised * c.ia0;
            const float peak_sum = fabsf(scaled[0]) + fabsf(scaled[1]);
            level = stages::follow_level(peak_sum, level, attack_pole, release_pole);
            gain_db = stages::gain_change_db(level, gain_db, knee_pole, knee_weight);
            const stereo out = (equalised * gain_.get(gain_from_db, gain_db)) * c.ia0;
            left[i] = out[0];
            right[i] = out[1];
        }

        store(eq, g.eq_l, g.eq_r);
        g.level_env[0] = g.level_env[1] = level;
        g.gr_db[0] = g.gr_db[1] = gain_db;
    }

private:
    reused<stages::peaking_eq_coefficients, 3> equaliser_;
    reused<float, 1> gain_;
};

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
    // The chain runs pass by pass over each chunk of frames. Every pass keeps
    // its histories in locals and writes them back at the chunk's end, so
    // only its own recurrence ties one frame to the next and the processor
    // can overlap the frames' independent work.
    control_pass controls(*this);
    oscillator_pass oscillators;
    filter_pass filters;
    equaliser_compressor_pass equaliser_compressor;
    for (int done = 0; done < count; done += chunk_frames) {
        const int n = std::min(chunk_frames, count - done);
        frame_controls frames[chunk_frames];
        stereo signal[chunk_frames];
        controls.run(*this, n, frames);
        oscillators.run(*this, n, frames, signal);
        filters.run(*this, n, frames, signal);
        saturate(n, frames, signal);
        equaliser_compressor.run(*this, n, frames, signal, outputs[0] + done, outputs[1] + done);
    }
}

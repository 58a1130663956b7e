/*
 * Runs a two-channel tone generator block by block, choosing for each block how much of the signal
 * chain has to be rendered. instanceInit prepares an instance: rate constants first, then control
 * cells, then cleared histories. compute offers a block to quiet_block, which handles rests and
 * silent starts, and sends what it declines to whole_block. Blocks rendered through the passes
 * finish in end_block, which counts frames towards the next look for a rest. compute_group makes
 * the same choices for several instances and renders similar ones side by side.
 */
#include "mydsp.h"

#include <math.h>

#include <algorithm>

#include "lane_math.h"
#include "passes.h"
#include "rest.h"
#include "voice_group.h"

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
    // Rates of zero or below become 1, so the division that follows stays finite; sample_rate
    // itself keeps the raw value for getSampleRate and for the comparison in compute_group.
    clamped_rate = std::min(std::max(1.0f, static_cast<float>(sample_rate)), 192000.0f);
    inv_rate = 1.0f / clamped_rate;
    two_pi_over_rate = 6.2831855f * inv_rate;
    pi_over_rate = 3.1415927f * inv_rate;
    // One-pole coefficients, exp(-1 / (time * rate)). At 44100 Hz the exponent here is -2500 /
    // 44100 = -0.0567, giving a pole of about 0.945 and a weight of about 0.055.
    knee_pole = expf(-2500.0f * inv_rate);
    knee_weight = 1.0f - knee_pole;
    attack_pole = expf(-1250.0f * inv_rate);
    release_pole = expf(-2.0f * inv_rate);
    lane_math = lanes::available_lanes();
    // Results for the old rate are no longer the results.
    caches = mydsp_caches::caches{};
    // The zeroed record also has frames_to_check at 0, so the first block to reach end_block looks
    // for a rest at once.
    rest = mydsp_caches::rest{};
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
    // The gate has no shared constant because addButton takes no initial value.
    gate = 0.0f;
    index = index_init;
    ratio = ratio_init;
}

// Walks the three field lists, so a history added to a list is cleared without a change here. The
// caches stay: their results depend on their inputs' bits, not on the histories.
void mydsp::instanceClear()
{
// std::begin and std::end take the length from the array type, which covers both the two-frame and
// three-frame histories. The semicolon belongs to the macro because list entries are expanded with
// nothing between them.
#define MYDSP_CLEAR(field) std::fill(std::begin(field), std::end(field), 0);
#define MYDSP_CLEAR_SMOOTHED(name) MYDSP_CLEAR(name##_s)
#define MYDSP_CLEAR_SECTION(name) MYDSP_CLEAR(name##_l) MYDSP_CLEAR(name##_r)
#define MYDSP_CLEAR_HISTORY(type, name, frames) MYDSP_CLEAR(name)
    MYDSP_SMOOTHED_CONTROLS(MYDSP_CLEAR_SMOOTHED)
    MYDSP_FILTER_SECTIONS(MYDSP_CLEAR_SECTION)
    MYDSP_HISTORIES(MYDSP_CLEAR_HISTORY)
#undef MYDSP_CLEAR_HISTORY
#undef MYDSP_CLEAR_SECTION
#undef MYDSP_CLEAR_SMOOTHED
#undef MYDSP_CLEAR
    rest = mydsp_caches::rest{};
}

mydsp* mydsp::clone()
{
    return new mydsp();
}

// The interface receives the addresses of this instance's cells, so the instance must outlive any
// use of them.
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
    // An empty block must stop here: end_block reads the frame at count - 1.
    if (count <= 0 || quiet_block(count, outputs[0], outputs[1])) return;
    whole_block(count, outputs[0], outputs[1]);
}

bool mydsp::quiet_block(int count, float* left, float* right)
{
    // A block at a rest returns without end_block, so the countdown to the next look stands still
    // meanwhile.
    if (rest::holds(*this)) {
        rest::render(*this, count, left, right);
        return true;
    }
    // The recorded rest no longer holds. Dropping it keeps compute_group from treating this voice
    // as turning until a later look finds a rest again.
    rest.reached = rest::none;

    int done = 0;
    // Applies only to a cleared instance with its gate closed. With count 64, one frame is
    // rendered in full, and the other 63 may then need the control pass alone.
    if (started[1] == 0 && gate == 0.0f && count > 1) {
        // The first frame starts the oscillators: silent settling may follow.
        passes::render(*this, 1, left, right);
        done = 1;
    }
    if (rest::silent_settling(*this)) {
        passes::render<passes::through::controls>(*this, count - done, left, right);
        std::fill(left + done, left + count, 0.0f);
        std::fill(right + done, right + count, 0.0f);
    } else if (done == 0) {
        // Nothing has been rendered, so the caller is free to put the whole block in a lane group.
        return false;
    } else {
        // The first frame has already advanced the state, so the remainder must be finished here;
        // returning false would make the caller render that frame twice.
        passes::render(*this, count - done, left + done, right + done);
    }
    end_block(count, left, right);
    return true;
}

void mydsp::whole_block(int count, float* left, float* right)
{
    passes::render(*this, count, left, right);
    end_block(count, left, right);
}

void mydsp::end_block(int count, const float* left, const float* right)
{
    // Counts whole blocks, so a look can come late: with 10 frames left, a block of 64 brings this
    // to -54, and the countdown restarts from the full interval, without carrying the excess.
    rest.frames_to_check -= count;
    if (rest.frames_to_check <= 0) {
        rest.frames_to_check = rest::check_interval;
        rest::look_for(*this, left[count - 1], right[count - 1]);
    }
}

namespace {

// Members of a group rendered in lanes, with their outputs.
struct lane_members {
    mydsp* voices[voice_group::most];
    float* left[voice_group::most];
    float* right[voice_group::most];
    int size = 0;

    void add(mydsp& g, float* l, float* r)
    {
        voices[size] = &g;
        left[size] = l;
        right[size] = r;
        ++size;
    }
};

}  // namespace

int mydsp::group_width()
{
    return voice_group::width(*this);
}

void mydsp::compute_group(int size, grouped_dsp* const* group, int count, float** /*inputs*/,
                          float** const* outputs)
{
    if (count <= 0) return;
    const int width = voice_group::width(*this);
    // Members that run the whole chain, and members in a turning rest.
    lane_members whole, turning;
    // Read once, and only for a member in a turning rest.
    uint32_t float_mode = 0;
    bool mode_read = false;
    const auto mode = [&] {
        if (!mode_read) float_mode = rest::float_mode();
        mode_read = true;
        return float_mode;
    };
    for (int k = 0; k < size; ++k) {
        // Every member of the group must be a mydsp, since the cast is unchecked.
        mydsp& g = *static_cast<mydsp*>(group[k]);
        float* const l = outputs[k][0];
        float* const r = outputs[k][1];
        // Voices share lanes only if their rate and lane support equal those of the instance
        // called; others are rendered on their own.
        const bool alike = g.sample_rate == sample_rate && g.lane_math == lane_math;
        // The kind of rest is tested before mode() is evaluated, which keeps the mode from being
        // read for other voices. A match skips quiet_block, leaving the rest record in place.
        if (alike && g.rest.reached == rest::turning && rest::holds_as_found(g, mode())) {
            turning.add(g, l, r);
            continue;
        }
        if (g.quiet_block(count, l, r)) continue;
        // Voices beyond the width run alone: with width 4 and six alike voices needing the chain,
        // four are gathered and two go through whole_block.
        if (alike && whole.size < width)
            whole.add(g, l, r);
        else
            g.whole_block(count, l, r);
    }
    if (turning.size == 1)
        rest::render(*turning.voices[0], count, turning.left[0], turning.right[0]);
    else if (turning.size > 1)
        voice_group::render_turning(turning.voices, turning.size, count, turning.left, turning.right);
    if (whole.size == 0) return;
    voice_group::render(whole.voices, whole.size, count, whole.left, whole.right);
    // Each voice keeps its own countdown, so the look for a rest is made per member, after the
    // group's outputs are complete.
    for (int k = 0; k < whole.size; ++k) whole.voices[k]->end_block(count, whole.left[k], whole.right[k]);
}

bool mydsp::rests()
{
    // Comparing bits rejects -0.0, which a float comparison with zero would accept. The check of
    // the controls comes last, after the cheap tests.
    return rest.reached == rest::still && block::bits_of(rest.output[0]) == 0 &&
           block::bits_of(rest.output[1]) == 0 && rest::holds(*this);
}

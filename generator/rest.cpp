#include "rest.h"

#include <math.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "controls.h"
#include "filters.h"
#include "oscillator.h"
#include "output_stage.h"
#include "passes.h"

namespace rest {
namespace {

using block::bits_of;

// f(cell) for every control cell, in a fixed order.
template <typename F>
__attribute__((always_inline)) inline void for_each_control(const mydsp& g, F f)
{
    f(g.ctrl_value_in);
    f(g.freq);
    f(g.gate);
#define MYDSP_VISIT(name) f(g.name);
    MYDSP_SMOOTHED_CONTROLS(MYDSP_VISIT)
#undef MYDSP_VISIT
}

void record_controls(const mydsp& g, uint32_t (&bits)[16])
{
    int k = 0;
    for_each_control(g, [&](float cell) { bits[k++] = bits_of(cell); });
}

bool same_controls(const mydsp& g, const uint32_t (&bits)[16])
{
    uint32_t differ = 0;
    int k = 0;
    for_each_control(g, [&](float cell) { differ |= bits_of(cell) ^ bits[k++]; });
    return differ == 0;
}

// The turning rest and silent settling rely on how round-to-nearest treats
// zeros: x + (+0) is +0 for either zero x.
bool rounds_to_nearest(uint32_t mode)
{
    return (mode & 0x6000u) == 0;
}

bool same_histories(const mydsp& a, const mydsp& b)
{
    bool same = true;
#define MYDSP_SAME(field) same = same && std::memcmp(a.field, b.field, sizeof a.field) == 0;
#define MYDSP_SAME_SMOOTHED(name) MYDSP_SAME(name##_s)
#define MYDSP_SAME_SECTION(name) MYDSP_SAME(name##_l) MYDSP_SAME(name##_r)
#define MYDSP_SAME_HISTORY(type, name, frames) MYDSP_SAME(name)
    MYDSP_SMOOTHED_CONTROLS(MYDSP_SAME_SMOOTHED)
    MYDSP_FILTER_SECTIONS(MYDSP_SAME_SECTION)
    MYDSP_HISTORIES(MYDSP_SAME_HISTORY)
#undef MYDSP_SAME_HISTORY
#undef MYDSP_SAME_SECTION
#undef MYDSP_SAME_SMOOTHED
#undef MYDSP_SAME
    return same;
}

template <size_t N>
bool positive_zeros(const float (&history)[N])
{
    uint32_t bits = 0;
    for (float x : history) bits |= bits_of(x);
    return bits == 0;
}

// A value from +0 up to `limit`: not -0, not negative, not NaN.
bool from_zero_to(float x, float limit)
{
    return bits_of(x) <= bits_of(limit);
}

bool finite_and_moderate(float x)
{
    return fabsf(x) <= 1e30f;
}

// The largest value a smoother can take from `smoothed` toward `cell`, with
// room for rounding.
float smoothed_bound(float cell, float smoothed)
{
    return std::max(fabsf(cell), fabsf(smoothed)) * 1.01f;
}

// A filter corner whose integrator gain stays in (0, tan 1.5): finite, as
// are all its coefficients for a Q up to 15.
bool corner_within(const mydsp& g, float freq_cell, float freq_s, float tracking_cell, float tracking_s,
                   float pitch_bound)
{
    if (!from_zero_to(freq_cell, 1e30f) || !from_zero_to(freq_s, 1e30f) || !from_zero_to(tracking_cell, 1e30f) ||
        !from_zero_to(tracking_s, 1e30f))
        return false;
    const float exponent =
        (smoothed_bound(tracking_cell, tracking_s) * 0.0005f * pitch_bound + smoothed_bound(freq_cell, freq_s)) * 3.0f +
        1.0f;
    return exp10f(exponent) * g.two_pi_over_rate * 1.01f < 1.5f;
}

// An oscillator standing at (c, +0) with c a normal float: a turn by a zero
// step leaves it there.
bool standing(const float (&cosine)[2], const float (&sine)[2])
{
    return bits_of(cosine[0]) == bits_of(cosine[1]) && isnormal(cosine[1]) && positive_zeros(sine);
}

// The probe frame from g: its output and the state it leaves.
struct probe {
    mydsp next;
    float left = 1.0f, right = 1.0f;

    explicit probe(const mydsp& g) : next(g)
    {
        next.rest.frames_to_check = check_interval;
        float* outputs[2] = {&left, &right};
        next.compute(1, nullptr, outputs);
    }
};

// Whether two probes left the same histories but the carrier's and gave the
// same output.
bool same_but_carrier(const probe& a, const probe& b)
{
    mydsp others = b.next;
    std::copy(std::begin(a.next.car_cos), std::end(a.next.car_cos), others.car_cos);
    std::copy(std::begin(a.next.car_sin), std::end(a.next.car_sin), others.car_sin);
    return bits_of(a.left) == bits_of(b.left) && bits_of(a.right) == bits_of(b.right) && same_histories(others, a.next);
}

// After the probe frame p from g: nothing before the equaliser changed but
// the carrier, which turned by a fixed step; records the step and the
// saturation's constant output. The envelope is exactly zero, so each
// channel's input is a zero whose sign follows the carrier's: probes from
// the carrier with its signs turned show that no sign of it changes
// anything.
bool found_turning(mydsp& g, const probe& p)
{
    if (!rounds_to_nearest(float_mode()) || g.env[1] != 0.0f || !std::isfinite(g.ctrl_value_in) ||
        !std::isfinite(g.car_cos[1]) || !std::isfinite(g.car_sin[1]))
        return false;

    const float step =
        tanf(stages::carrier_step_argument(g.index_s[1], g.mod_sin[1], g.pitch_s[1] * g.env[1], g.pi_over_rate));
    stages::quadrature car{g.car_cos[1], g.car_sin[1]};
    stages::rotate(car, step, 0.0f);
    if (bits_of(car.c) != bits_of(p.next.car_cos[1]) || bits_of(car.s) != bits_of(p.next.car_sin[1])) return false;

    mydsp others = p.next;
    const auto keep = [&others, &g](auto member) {
        std::copy(std::begin(g.*member), std::end(g.*member), std::begin(others.*member));
    };
    keep(&mydsp::car_cos);
    keep(&mydsp::car_sin);
    keep(&mydsp::eq_l);
    keep(&mydsp::eq_r);
    keep(&mydsp::level_env);
    keep(&mydsp::gr_db);
    if (!same_histories(others, g)) return false;

    for (const float c : {1.0f, -1.0f})
        for (const float s : {1.0f, -1.0f}) {
            if (c > 0.0f && s > 0.0f) continue;
            mydsp turned = g;
            for (float& x : turned.car_cos) x *= c;
            for (float& x : turned.car_sin) x *= s;
            if (!same_but_carrier(p, probe(turned))) return false;
        }

    const block::stereo saturated = passes::saturated_frame(g);
    g.rest.carrier_step = step;
    g.rest.saturated[0] = saturated[0];
    g.rest.saturated[1] = saturated[1];
    return true;
}

}  // namespace

uint32_t float_mode()
{
#if defined(__SSE__)
    return _mm_getcsr() & 0xe040u;
#else
    return 0;
#endif
}

bool holds_as_found(const mydsp& g, uint32_t mode)
{
    return mode == g.rest.float_mode && same_controls(g, g.rest.controls);
}

void render(mydsp& g, int count, float* left, float* right)
{
    if (g.rest.reached == turning) {
        const block::stereo saturated{g.rest.saturated[0], g.rest.saturated[1]};
        passes::render_from_saturation(g, count, saturated, g.rest.carrier_step, left, right);
        return;
    }
    std::fill(left, left + count, g.rest.output[0]);
    std::fill(right, right + count, g.rest.output[1]);
}

void look_for(mydsp& g, float left, float right)
{
    const bool silent = left == 0.0f && right == 0.0f;
    if (!silent && g.env[1] != 0.0f) return;
    const probe p(g);
    if (p.left == 0.0f && p.right == 0.0f && same_histories(p.next, g))
        g.rest.reached = still;
    else if (found_turning(g, p))
        g.rest.reached = turning;
    else
        return;
    record_controls(g, g.rest.controls);
    g.rest.float_mode = float_mode();
    g.rest.output[0] = p.left;
    g.rest.output[1] = p.right;
}

bool silent_settling(const mydsp& g)
{
    // Cheapest first: a sounding or released voice fails at once.
    if (g.gate != 0.0f || !positive_zeros(g.env) || g.started[0] != 1 || g.started[1] != 1) return false;
    if (!rounds_to_nearest(float_mode())) return false;
    bool zeros = positive_zeros(g.eq_l) && positive_zeros(g.eq_r) && positive_zeros(g.level_env) &&
                 positive_zeros(g.gr_db);
#define MYDSP_ZERO_SECTION(name) zeros = zeros && positive_zeros(g.name##_l) && positive_zeros(g.name##_r);
    MYDSP_FILTER_SECTIONS(MYDSP_ZERO_SECTION)
#undef MYDSP_ZERO_SECTION
    if (!zeros || !standing(g.mod_cos, g.mod_sin) || !standing(g.car_cos, g.car_sin)) return false;

    // Zero signals meet only finite coefficients, and the saturation and
    // the equaliser keep a +0 as +0 (drive from +0 up; a centre below half
    // the rate, where the equaliser's divisor and its last gain are
    // positive). Every smoother runs between its history and its cell.
    const auto finite_smoothed = [](float cell, const float (&s)[2]) {
        return finite_and_moderate(cell) && finite_and_moderate(s[1]);
    };
    if (!finite_and_moderate(g.ctrl_value_in) || !finite_smoothed(g.index, g.index_s) ||
        !finite_smoothed(g.ratio, g.ratio_s) || !finite_smoothed(g.notch_q, g.notch_q_s) ||
        !finite_smoothed(g.notch_gain, g.notch_gain_s))
        return false;
    if (!from_zero_to(g.hardness, 1e30f) || !from_zero_to(g.hardness_s[1], 1e30f) || !from_zero_to(g.hp_q, 15.0f) ||
        !from_zero_to(g.hp_q_s[1], 15.0f) || !from_zero_to(g.lp_q, 15.0f) || !from_zero_to(g.lp_q_s[1], 15.0f) ||
        !from_zero_to(g.freq, 1e30f) || !from_zero_to(g.pitch_s[1], 1e30f) || !from_zero_to(g.notch_freq, 1e30f) ||
        !from_zero_to(g.notch_freq_s[1], 1e30f))
        return false;
    if (smoothed_bound(g.notch_freq, g.notch_freq_s[1]) * g.two_pi_over_rate >= 3.0f) return false;
    const float pitch_bound = smoothed_bound(g.freq, g.pitch_s[1]);
    return corner_within(g, g.hp_freq, g.hp_freq_s[1], g.hp_tracking, g.hp_tracking_s[1], pitch_bound) &&
           corner_within(g, g.lp_freq, g.lp_freq_s[1], g.lp_tracking, g.lp_tracking_s[1], pitch_bound);
}

}  // namespace rest

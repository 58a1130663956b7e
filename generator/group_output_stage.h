#pragma once

// The equaliser, the level follower and the compressor of a voice group in
// lanes, and the group's outputs written into each voice's buffers.

#include "group_lanes.h"
#include "passes.h"

namespace voice_group {

// The follower levels in dB over the threshold, lane by lane: the
// logarithm only in the lanes of the group's voices that are not quiet.
template <typename V>
GROUP_INLINE V over_threshold_db(V level, int size)
{
    const auto quiet = (level >= 0.0f) & (level < stages::quiet_level);
    V over = lanes::splat<V>(0.0f);
    if (lanes::any(~quiet))
        for (int k = 0; k < size; ++k)
            if (!quiet[k]) over[k] = stages::over_threshold_db(level[k]);
    return over;
}

// The voices' compressor_gain caches in lanes: a gain is recomputed in the
// lanes whose gain change differs in its bits from the last, as each
// voice's cache does, and the caches are left as theirs would be.
template <int W>
class compressor_gains {
public:
    using V = floats<W>;
    using I = lanes::ints_of<V>;

    GROUP_INLINE compressor_gains(mydsp* const* voices, int size) : size_(size)
    {
        for (int k = 0; k < W; ++k) {
            const block::reused<float, 1>& cache = voices[std::min(k, size - 1)]->caches.compressor_gain;
            key_[k] = static_cast<int32_t>(cache.key[0]);
            gain_[k] = cache.result;
            stale_[k] = cache.valid ? 0 : -1;
        }
    }

    GROUP_INLINE V of(V gain_db)
    {
        const I now = lanes::bits(gain_db);
        const I changed = (now != key_) | stale_;
        if (lanes::any(changed))
            for (int k = 0; k < size_; ++k)
                if (changed[k]) gain_[k] = stages::gain_from_db(gain_db[k]);
        key_ = now;
        stale_ = I{};
        return gain_;
    }

    GROUP_INLINE void store(mydsp* const* voices, int size) const
    {
        for (int k = 0; k < size; ++k) {
            block::reused<float, 1>& cache = voices[k]->caches.compressor_gain;
            cache.key[0] = static_cast<uint32_t>(key_[k]);
            cache.result = gain_[k];
            cache.valid = true;
        }
    }

private:
    const int size_;
    I key_;
    V gain_;
    I stale_;  // all ones in a lane whose cache holds nothing
};

// The equaliser, the level follower and the compressor of the group's
// voices in lanes, loaded from the voices and stored back into them.
template <typename Form>
class output_stage_lanes {
public:
    static constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;

    GROUP_INLINE output_stage_lanes(mydsp* const* voices, int size)
        : size_(size),
          level_(gather<W>(voices, size, [](const mydsp& g) { return g.level_env[1]; })),
          gain_db_(gather<W>(voices, size, [](const mydsp& g) { return g.gr_db[1]; })),
          attack_pole_(lanes::splat<V>(voices[0]->attack_pole)),
          release_pole_(lanes::splat<V>(voices[0]->release_pole)),
          knee_pole_(voices[0]->knee_pole),
          knee_weight_(voices[0]->knee_weight),
          gains_(voices, size)
    {
        for (int h = 1; h < 3; ++h) eq_[h] = gather_channels<Form>(voices, size, &mydsp::eq_l, &mydsp::eq_r, h);
        eq_[0] = eq_[1];
    }

    // n frames of input(i) through the equaliser of coefficients(i) and the
    // compressor into out[i]: the follower's recurrence alone in its loop,
    // then the knee's. The histories stay in locals for the loops: in the
    // members GCC keeps them in memory, whose round trip each frame would
    // lengthen their recurrences.
    template <typename Input, typename Coefficients>
    GROUP_INLINE void run(int n, Input input, Coefficients coefficients, T* out)
    {
        T eq[3] = {eq_[0], eq_[1], eq_[2]};
        V level = level_, gain_db = gain_db_;
        V levels[group_chunk];
        for (int i = 0; i < n; ++i) {
            out[i] = passes::equalise_and_follow(coefficients(i), input(i), eq, level, attack_pole_, release_pole_);
            levels[i] = level;
        }
        // The logarithms and the gains' powers lane by lane where needed.
        for (int i = 0; i < n; ++i) {
            gain_db = stages::knee_step(over_threshold_db(levels[i], size_), gain_db, knee_pole_, knee_weight_);
            out[i] = passes::compressed(out[i], gains_.of(gain_db), coefficients(i).ia0);
        }
        keep(eq, level, gain_db);
    }

    // n frames of the constant `input` through the whole stage into out,
    // each alongside(i), for a caller whose own recurrence is long enough to
    // hide the stage's.
    template <typename Coefficients, typename Alongside>
    GROUP_INLINE void run_constant(int n, const T& input, const Coefficients& c, T* out, Alongside alongside)
    {
        T eq[3] = {eq_[0], eq_[1], eq_[2]};
        V level = level_, gain_db = gain_db_;
        for (int i = 0; i < n; ++i) {
            alongside(i);
            const T equalised = passes::equalise_and_follow(c, input, eq, level, attack_pole_, release_pole_);
            gain_db = stages::knee_step(over_threshold_db(level, size_), gain_db, knee_pole_, knee_weight_);
            out[i] = passes::compressed(equalised, gains_.of(gain_db), c.ia0);
        }
        keep(eq, level, gain_db);
    }

    GROUP_INLINE void store(mydsp* const* voices) const
    {
        gains_.store(voices, size_);
        for (int k = 0; k < size_; ++k) {
            mydsp& g = *voices[k];
            for (int h = 0; h < 3; ++h) {
                g.eq_l[h] = eq_[h].left()[k];
                g.eq_r[h] = eq_[h].right()[k];
            }
            block::settle(g.level_env, level_[k]);
            block::settle(g.gr_db, gain_db_[k]);
        }
    }

private:
    GROUP_INLINE void keep(const T (&eq)[3], V level, V gain_db)
    {
        for (int h = 0; h < 3; ++h) eq_[h] = eq[h];
        level_ = level;
        gain_db_ = gain_db;
    }

    const int size_;
    T eq_[3];
    V level_;
    V gain_db_;
    const V attack_pole_, release_pole_;
    const float knee_pole_, knee_weight_;
    compressor_gains<W> gains_;
};

// Frames 0 ... n - 1 of out, voice k's in its lane k, into each voice's
// outputs from frame `done` on: W frames at a time turned from lanes into
// each voice's run of frames.
template <typename T>
GROUP_INLINE void write_outputs(int size, int n, int done, const T* out, float* const* left, float* const* right)
{
    using V = decltype(out[0].left());
    constexpr int W = voice_lanes::width_of<V>;
    int i = 0;
    for (; i + W <= n; i += W) {
        V lefts[W], rights[W];
        if constexpr (voice_lanes::is_packed<T>::value) {
            // Packed: both channels' squares in one transposition.
            decltype(out[0].v) rows[W];
            for (int j = 0; j < W; ++j) rows[j] = out[i + j].v;
            voice_lanes::transpose_halves(rows);
            for (int k = 0; k < W; ++k) {
                lefts[k] = voice_lanes::low_half(rows[k]);
                rights[k] = voice_lanes::high_half(rows[k]);
            }
        } else {
            for (int j = 0; j < W; ++j) {
                lefts[j] = out[i + j].left();
                rights[j] = out[i + j].right();
            }
            voice_lanes::transpose(lefts);
            voice_lanes::transpose(rights);
        }
        for (int k = 0; k < size; ++k) {
            std::memcpy(&left[k][done + i], &lefts[k], sizeof lefts[k]);
            std::memcpy(&right[k][done + i], &rights[k], sizeof rights[k]);
        }
    }
    for (; i < n; ++i)
        for (int k = 0; k < size; ++k) {
            left[k][done + i] = out[i].left()[k];
            right[k][done + i] = out[i].right()[k];
        }
}

}  // namespace voice_group

#include "engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "atomic_cell.h"
#include "fatal_check.h"

namespace {

// Flush-to-zero (0x8000) and denormals-are-zero (0x0040).
constexpr unsigned int ftz_daz_mask = 0x8040;

// Whether every one of the first `count` samples of the m channels is finite.
// Reads the exponent bits, so finite samples are never touched and the test
// needs no floating-point mode.
bool block_is_finite(float* const* channels, int m, int count)
{
    constexpr uint32_t exponent = 0x7f800000u;  // all ones: infinity or NaN
    uint32_t non_finite = 0;
    for (int c = 0; c < m; ++c) {
        const float* samples = channels[c];
        for (int s = 0; s < count; ++s) {
            uint32_t bits;
            std::memcpy(&bits, &samples[s], sizeof bits);
            non_finite |= static_cast<uint32_t>((bits & exponent) == exponent);
        }
    }
    return non_finite == 0;
}

// The value a control hands the generator: limited to the control's range,
// so that no stored or host value beyond it reaches the sound. In-range
// values pass unchanged.
float within_range(const ui_elem_record_t& e, float value)
{
    const float low = e.min < e.max ? e.min : e.max;
    const float high = e.min < e.max ? e.max : e.min;
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Adds one voice's block into the mix. `after_zeros`: resting voices came
// since the last voice added, each of which would have added +0 first, and
// +0 turns a -0 (a sum flushed to zero) into +0.
void add_voice(float* const* mix, float* const* voice, int m, int count, bool after_zeros)
{
    for (int c = 0; c < m; ++c) {
        float* sum = mix[c];
        const float* added = voice[c];
        if (after_zeros)
            for (int s = 0; s < count; ++s) sum[s] = (sum[s] + 0.0f) + added[s];
        else
            for (int s = 0; s < count; ++s) sum[s] += added[s];
    }
}

// What resting voices after the last voice added would have done.
void add_zeros(float* const* mix, int m, int count)
{
    for (int c = 0; c < m; ++c)
        for (int s = 0; s < count; ++s) mix[c][s] += 0.0f;
}

// Whether `samples` floats from a and from b share any memory.
bool overlap(const float* a, const float* b, size_t samples)
{
    const auto from_a = reinterpret_cast<uintptr_t>(a);
    const auto from_b = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = samples * sizeof(float);
    return from_a < from_b + bytes && from_b < from_a + bytes;
}

}  // namespace

float** VSTPlugin::separate_inputs(float** inputs, float** outputs, int count)
{
    const int n = dsp[0]->getNumInputs();
    const int m = dsp[0]->getNumOutputs();
    if (n == 0) return inputs;
    const size_t samples = static_cast<size_t>(count);
    for (int c = 0; c < n; ++c) {
        float* input = inputs ? inputs[c] : nullptr;
        if (!input) {
            std::fill(input_copies[c], input_copies[c] + count, 0.0f);
            block_inputs[c] = input_copies[c];
            continue;
        }
        bool shared = false;
        for (int d = 0; d < m; ++d) shared = shared || overlap(input, outputs[d], samples);
        if (shared) {
            std::memcpy(input_copies[c], input, samples * sizeof(float));
            input = input_copies[c];
        }
        block_inputs[c] = input;
    }
    return block_inputs;
}

void VSTPlugin::apply_polyphony(int32_t requested)
{
    if (requested < 1 || requested > voice_limit) {
        // An invalid request snaps back. Equal values are left alone, so
        // that a host request arriving meanwhile is not overwritten.
        store_cell(polyphony, nvoices);
        return;
    }
    display_changed = true;
    for (int v = 0; v < nvoices; ++v) gate_off(v);
    nvoices = requested;
    vd->reset_queues(nvoices);
}

void VSTPlugin::settle_polyphony()
{
    const int32_t requested = load_cell(polyphony);
    if (requested != nvoices) apply_polyphony(requested);
}

void VSTPlugin::push_changed_ports()
{
    for (int32_t k = 0; k < n_inctrls; ++k) {
        const int32_t j = inctrls[k];
        const ui_elem_record_t& e = ui[0]->elems[j];
        const float value = load_cell(ports[e.port]);
        if (value == portvals[e.port]) continue;
        display_changed = true;
        const float heard = within_range(e, value);
        if (voice_limit == 0) {
            *e.value_ptr = heard;
        } else {
            // Free voices take the value from midivals when they start.
            for (int voice : vd->used_queue) set_voice_control(voice, j, heard);
        }
        for (float* channel_values : midivals) channel_values[e.port] = heard;
        portvals[e.port] = value;
    }
}

void VSTPlugin::check_resting_mode(uint32_t csr)
{
    const uint32_t mode = csr & ~0x3fu;
    if (mode == resting_mode) return;
    resting_mode = mode;
    for (int v = 0; v < n_instances; ++v) known_resting[v] = false;
}

bool VSTPlugin::voice_rests(int v)
{
    if (!resting[v]) return false;
    if (!known_resting[v]) known_resting[v] = resting[v]->rests();
    return known_resting[v];
}

int VSTPlugin::render_voice_group(int first, int count, float** inputs, float** outputs, bool& zeros_owed)
{
    const int m = dsp[0]->getNumOutputs();
    const int width = grouped[first] ? group_width : 1;
    int members[max_group_width];
    int size = 0;
    int end = first;
    for (; end < nvoices && size < width; ++end)
        if (!voice_rests(end)) members[size++] = end;

    float** sets[max_group_width];
    for (int k = 0; k < size; ++k) sets[k] = outbuf + k * m;
    if (size == 1) {
        dsp[members[0]]->compute(count, inputs, sets[0]);
    } else if (size > 1) {
        grouped_dsp* group[max_group_width];
        for (int k = 0; k < size; ++k) group[k] = grouped[members[k]];
        group[0]->compute_group(size, group, count, inputs, sets);
    }

    // In voice order; a resting voice would have added +0.
    int k = 0;
    for (int v = first; v < end; ++v) {
        if (k == size || members[k] != v) {
            zeros_owed = true;
            continue;
        }
        float* const* voice = sets[k++];
        if (!block_is_finite(voice, m, count)) {
            dsp[v]->instanceClear();
            continue;
        }
        add_voice(outputs, voice, m, count, zeros_owed);
        zeros_owed = false;
    }
    return end;
}

// [audio-thread] while processing. `ports` and `polyphony` may be written
// concurrently by host parameter and chunk calls: each is read and written
// here as one atomic 32-bit cell.
void VSTPlugin::process_audio(int blocksz, float** inputs, float** outputs)
{
    const int n = dsp[0]->getNumInputs();
    const int m = dsp[0]->getNumOutputs();
    // A negative length from a caller renders nothing, as an empty block.
    const int count = std::max(blocksz, 0);
    const size_t samples = static_cast<size_t>(count);

#if defined(__SSE__)
    // Stays set on this thread after the call. Written only when it
    // changes: a write of the control register costs many reads, and a read
    // costs as much as many instructions (read once a block).
    uint32_t csr = _mm_getcsr();
    if ((csr & ftz_daz_mask) != ftz_daz_mask) {
        csr |= ftz_daz_mask;
        _mm_setcsr(csr);
    }
#else
    const uint32_t csr = 0;
#endif

    display_changed = false;
    if (voice_limit >= 1) {
        apply_pending_tuning();
        display_changed = std::exchange(tuning_applied, false);
    }

    if (!running) {
        if (voice_limit >= 1) queued_notes_off();
        if (count == 0) return;
        for (int c = 0; c < m; ++c) {
            // memmove: a host may hand the same buffer as input and output.
            if (n == m && inputs && inputs[c])
                std::memmove(outputs[c], inputs[c], samples * sizeof(float));
            else
                std::fill(outputs[c], outputs[c] + count, 0.0f);
        }
        return;
    }

    settle_polyphony();
    push_changed_ports();
    grow_scratch(static_cast<uint32_t>(count));
    // Before any output is written (the voices' mix clears them first).
    float** const generator_inputs = separate_inputs(inputs, outputs, count);

    // No NaN or infinity leaves a block. A generator whose arithmetic left the
    // finite range (a filter corner pushed past its pole) would feed it back
    // through its histories for good: they are cleared, so that its next block
    // starts from rest with the same controls, and its block is silent.
    // Finite blocks pass untouched.
    if (voice_limit == 0) {
        dsp[0]->compute(count, generator_inputs, outputs);
        if (!block_is_finite(outputs, m, count)) {
            dsp[0]->instanceClear();
            for (int c = 0; c < m; ++c) std::fill(outputs[c], outputs[c] + count, 0.0f);
        }
    } else {
        for (int c = 0; c < m; ++c) std::fill(outputs[c], outputs[c] + count, 0.0f);
        // Every voice in effect that does not rest renders; the sum is not
        // scaled. A resting voice's block would be +0, whose addition changes
        // only a -0 sum, and that is done for it.
        check_resting_mode(csr);
        bool zeros_owed = false;
        for (int v = 0; v < nvoices;) v = render_voice_group(v, count, generator_inputs, outputs, zeros_owed);
        if (zeros_owed) add_zeros(outputs, m, count);
        // Finite voices can still overflow when summed; no history is at fault.
        if (!block_is_finite(outputs, m, count))
            for (int c = 0; c < m; ++c) std::fill(outputs[c], outputs[c] + count, 0.0f);
    }

    if (n_outctrls > 0) {
        display_changed = true;
        for (int32_t k = 0; k < n_outctrls; ++k) {
            const int32_t j = outctrls[k];
            float value = *ui[0]->elems[j].value_ptr;
            for (int v = 1; v < nvoices; ++v) value = std::max(value, *ui[v]->elems[j].value_ptr);
            store_cell(ports[ui[0]->elems[j].port], value);
        }
    }

    if (gate_elem >= 0)
        for (int v = 0; v < nvoices; ++v) vd->lastgate[v] = *ui[v]->elems[gate_elem].value_ptr;

    // A note whose note-off came with its note-on has now sounded for this
    // block: it is released, and fades from the next one.
    if (voice_limit >= 1) queued_notes_off();
}

#pragma once

// An optional extension of a dsp, for a caller that renders many instances
// of one generator (the voices of an engine): several instances rendered in
// one call, side by side, each exactly as its own compute would render it.
// The caller finds it with dynamic_cast; a generator without it is rendered
// one instance at a time, as always.
class grouped_dsp {
public:
    virtual ~grouped_dsp() {}
    // [audio-thread] while processing: the most instances one compute_group
    // call takes (1 or more); fixed once the instance is initialised.
    virtual int group_width() = 0;
    // [audio-thread] while processing: count frames of each of the `size`
    // instances of group (1 <= size <= group_width()), instances of this
    // one's own generator (its clones), instance k into outputs[k] (one
    // buffer per output, none shared), exactly as group[k]->compute(count,
    // inputs, outputs[k]) in turn would: same samples, same state.
    virtual void compute_group(int size, grouped_dsp* const* group, int count, float** inputs,
                               float** const* outputs) = 0;
};

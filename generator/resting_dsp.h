#pragma once

// An optional extension of a dsp, for a caller that renders many instances
// (the voices of an engine): an instance that can tell that its next compute
// would only give silence. The caller finds it with dynamic_cast and may then
// skip the call and the mix; a generator without it is rendered as always.
class resting_dsp {
public:
    virtual ~resting_dsp() {}
    // [audio-thread] between blocks, after the control cells are written:
    // true only when compute, for any count, would write +0 into every output
    // sample and leave the instance exactly as it is. The answer depends on
    // nothing but the instance, its control cells and the floating-point
    // mode, so a caller may keep it for as long as none of them changes.
    virtual bool rests() = 0;
};

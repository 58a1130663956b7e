#pragma once

// Where a person's edits in the window go, each one gesture: begin, one
// or more values, end. A value is the parameter's normalised value as the
// instrument reads it back after the edit (Instrument::normalised), the
// value a host will read.
class EditSink {
public:
    virtual ~EditSink() = default;
    // [main-thread] from the window's event handling
    virtual void begin_edit(int parameter) = 0;
    virtual void edit(int parameter, float normalised) = 0;
    virtual void end_edit(int parameter) = 0;
};

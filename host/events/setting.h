// Parameter changes as the user wrote them: on the command line or in an
// automation file.
#pragma once

#include <string>

// The longest playing time, tail or event time, in seconds.
constexpr double longest_seconds = 24.0 * 3600.0;

// One parameter change as the user wrote it: a parameter (name or index) and
// a value in the control's own units, or normalised to 0 .. 1.
struct ParameterSetting {
    std::string parameter;
    std::string value;
    bool normalised = false;
    float normalised_value = 0.0f;
    std::string spelled;  // as written, for messages
    bool quiet = false;   // a step of a ramp: no note when held at another value
};

struct TimedSetting {
    double seconds = 0.0;
    ParameterSetting setting;
    std::string origin;  // "automation file "a.txt", line 3"; empty for the command line
};

// A straight line in the control's own units from one time to another.
struct RampSetting {
    double from_seconds = 0.0, to_seconds = 0.0;
    std::string parameter;
    double from_value = 0.0, to_value = 0.0;
    std::string spelled;  // "--ramp 0 1 freq=200:400"
};

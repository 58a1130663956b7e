#pragma once

#include <string>
#include <vector>

// Stable symbols for parameter names: lower-case C identifiers ("Low Pass
// Freq" -> "low_pass_freq"), a name that gives none becoming "parameter", a
// leading digit getting "p_" before it; a symbol already taken gets "_2",
// "_3", ... in list order. A declared symbol (non-empty in `declared`, by
// index) is taken as it is, before any is made; a made one that a plug-in's
// audio or MIDI port has gets "_control" after it ("out_left_control").
std::vector<std::string> parameter_symbols(const std::vector<std::string>& names,
                                           const std::vector<std::string>& declared = {});

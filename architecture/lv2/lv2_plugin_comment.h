#pragma once

#include <string>

class Instrument;

// What a host shows as the plug-in's description: the generator's
// "description" metadata when it has one; otherwise a sentence made from
// what the plug-in is (played by notes, by its controls, or an effect), and
// in either case which MIDI controller moves which control.
std::string lv2_plugin_comment(const Instrument& instrument);

#pragma once

// The plug-in's factory sounds as its build compiles them in: each a name
// and the values of the controls it sets (control parameter indices, values
// in the controls' own units). A control a sound does not set takes its
// initial value; the controls a player plays ("freq", "gain", "gate",
// "polyphony", "tuning") are never part of a sound. Bound when the plug-in
// is built, in plain types (the table is made from the plug-in's preset
// file); none for a plug-in built without one.

int bound_factory_sound_count();
// sound: 0 .. bound_factory_sound_count() - 1.
const char* bound_factory_sound_name(int sound);
// The number of settings, and their controls and values.
int bound_factory_sound_settings(int sound, const int** controls, const double** values);

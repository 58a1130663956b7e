#pragma once

class dsp;

// A new instance of the generator class this layer is built with: every field
// zero, not yet initialised with a sample rate. The caller owns it.
dsp* make_generator();

// The plug-in name its build gives, for a generator that declares none
// ("name" metadata); empty when the build gives none either.
const char* declared_plugin_name();

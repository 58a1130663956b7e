#pragma once

// Three tuning files for the modules with voices that a test executable
// loads, found through ORVEK_HOME when a module first counts its
// parameters: set up before any test runs, removed after the last. 1
// "alpha" +10 cents, 2 "beta" +20 cents, 3 "gamma" equal temperament; every
// pitch class, all channels, real-time.

#include "tuning_home_environment.h"

inline const auto* const module_tunings = ::testing::AddGlobalTestEnvironment(new TuningHomeEnvironment(
    {{"gamma", octave_tuning_message(0)}, {"alpha", octave_tuning_message(10)}, {"beta", octave_tuning_message(20)}}));

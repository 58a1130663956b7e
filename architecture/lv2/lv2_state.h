#pragma once

#include <lv2/state/state.h>

// The state extension of every instance: what its ports cannot keep (the
// selected tuning file's name). Lv2Instance::save_state and restore_state
// state the thread contracts.
const LV2_State_Interface* lv2_state_interface();

/*
 * Connects the LV2 state extension's C callbacks to Lv2Instance: each casts the opaque handle back
 * to the instance and forwards the host's function and handle, ignoring flags and features.
 */
#include "lv2_state.h"

#include "lv2_instance.h"

namespace {

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*)
{
    return static_cast<const Lv2Instance*>(instance)->save_state(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*)
{
    return static_cast<Lv2Instance*>(instance)->restore_state(retrieve, handle);
}

}  // namespace

const LV2_State_Interface* lv2_state_interface()
{
    // Static, because the returned pointer must outlive this call.
    static const LV2_State_Interface interface = {save, restore};
    return &interface;
}

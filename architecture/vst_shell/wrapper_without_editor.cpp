// A module without a window: the host shows its generic controls.
#include "wrapper.h"

std::unique_ptr<VstEditor> make_vst_editor(VSTWrapper&)
{
    return nullptr;
}

// The single program "Default" and the plug-in state as one chunk: the control
// values in port order, then, with voices, the polyphony and the tuning number,
// all as 32-bit floats in the processor's byte order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "atomic_cell.h"
#include "host_text.h"
#include "wrapper.h"

void VSTWrapper::fill_progdata()
{
    const int32_t k = port_count();
    for (int32_t p = 0; p < k; ++p) progdata[p] = load_cell(plugin->ports[p]);
    if (has_voices()) {
        progdata[k] = static_cast<float>(load_cell(plugin->polyphony));
        progdata[k + 1] = static_cast<float>(load_cell(plugin->current_tuning));
    }
}

VstInt32 VSTWrapper::getChunk(void** data, bool)
{
    fill_progdata();
    *data = progdata;
    return chunk_floats() * static_cast<VstInt32>(sizeof(float));
}

VstInt32 VSTWrapper::setChunk(void* data, VstInt32 size, bool)
{
    if (!data || size != chunk_floats() * static_cast<VstInt32>(sizeof(float))) return 0;
    if (data != progdata) std::memcpy(progdata, data, static_cast<size_t>(size));

    const int32_t k = port_count();
    // Stored values go back as they are, out-of-range ones included; only
    // NaN and infinity are kept away from the generator.
    for (int32_t p = 0; p < k; ++p)
        if (std::isfinite(progdata[p])) store_cell(plugin->ports[p], progdata[p]);
    if (has_voices()) {
        const float stored_polyphony = progdata[k];
        const int voices = std::isnan(stored_polyphony) ? 1 : truncate_to_int(stored_polyphony);
        store_cell(plugin->polyphony, std::clamp(voices, 1, static_cast<int>(plugin->voice_limit)));
        if (VSTPlugin::mts && std::isfinite(progdata[k + 1])) select_tuning(truncate_to_int(progdata[k + 1]));
    }
    return 0;
}

void VSTWrapper::setProgram(VstInt32 program)
{
    if (program != 0) return;
    curProgram = 0;
    setChunk(progdata, chunk_floats() * static_cast<VstInt32>(sizeof(float)), false);
    updateDisplay();
}

void VSTWrapper::setProgramName(char* name)
{
    copy_text(program_name, name, 24);
}

void VSTWrapper::getProgramName(char* name)
{
    copy_text(name, program_name, 24);
}

bool VSTWrapper::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (index > 0) return false;
    getProgramName(text);
    return true;
}

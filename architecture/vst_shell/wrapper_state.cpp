// The programs ("Default", then the factory sounds) and the plug-in state
// as one chunk (the instrument's state bytes; no header).
#include <cstring>
#include <vector>

#include "host_text.h"
#include "wrapper.h"

VstInt32 VSTWrapper::getChunk(void** data, bool)
{
    // Saving overwrites progdata, so a later setProgram(0) goes back to the state of the latest
    // getChunk or accepted setChunk.
    instrument->save_state(progdata);
    *data = progdata;
    return chunk_bytes();
}

VstInt32 VSTWrapper::setChunk(void* data, VstInt32 size, bool)
{
    // The size must match exactly, since no header tells one layout from another; a mismatch
    // changes nothing, and the host gets 0 either way.
    if (!data || size != chunk_bytes()) return 0;
    // setProgram passes progdata itself, and memcpy must not be given overlapping ranges.
    if (data != progdata) std::memcpy(progdata, data, static_cast<size_t>(size));
    instrument->restore_state(progdata);
    return 0;
}

VstInt32 VSTWrapper::program_count()
{
    return vst_original_module() ? 1 : 1 + Instrument::factory_sound_count();
}

void VSTWrapper::setProgram(VstInt32 program)
{
    if (program < 0 || program >= program_count()) return;
    if (program == 0) {
        if (curProgram != 0) copy_text(program_name, "Default", 24);
        curProgram = 0;
        setChunk(progdata, chunk_bytes(), false);
    } else {
        // A sound changes the sound and leaves what the player plays as it is.
        std::vector<float> sound(instrument->state_size() / sizeof(float));
        instrument->factory_sound_state(program - 1, sound.data());
        instrument->restore_state(sound.data());
        curProgram = program;
        copy_text(program_name, Instrument::factory_sound_name(program - 1), 24);
    }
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
    if (index < 0 || index >= program_count()) return false;
    if (index == curProgram)
        getProgramName(text);
    else
        copy_text(text, index == 0 ? "Default" : Instrument::factory_sound_name(index - 1), 24);
    return true;
}

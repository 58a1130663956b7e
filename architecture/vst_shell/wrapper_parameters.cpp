// The host's flat parameter list, as the instrument numbers it.
#include "host_text.h"
#include "wrapper.h"

namespace {

constexpr size_t max_text = 32;  // host texts hold 32 characters and a zero

}  // namespace

void VSTWrapper::getParameterName(VstInt32 index, char* text)
{
    // Emptied first, so an index that is no parameter leaves the host an empty string, not its
    // buffer's old contents.
    text[0] = '\0';
    if (instrument->is_parameter(index)) copy_text(text, instrument->parameter(index).name.c_str(), max_text);
}

void VSTWrapper::getParameterLabel(VstInt32 index, char* text)
{
    text[0] = '\0';
    if (instrument->is_parameter(index)) copy_text(text, instrument->parameter(index).unit.c_str(), max_text);
}

void VSTWrapper::getParameterDisplay(VstInt32 index, char* text)
{
    // The size passed is 33, counting the closing zero, where copy_text above gets 32, the
    // characters alone. The index goes on unchecked, as in the three calls below.
    instrument->display(index, text, max_text + 1);
}

float VSTWrapper::getParameter(VstInt32 index)
{
    return instrument->normalised(index);
}

void VSTWrapper::setParameter(VstInt32 index, float value)
{
    instrument->set_normalised(index, value);
}

bool VSTWrapper::string2parameter(VstInt32 index, char* text)
{
    return instrument->set_from_text(index, text);
}

bool VSTWrapper::canParameterBeAutomated(VstInt32 index)
{
    // The order matters: is_parameter guards the lookup, so parameter() is never asked for an
    // index it rejects.
    return instrument->is_parameter(index) && !instrument->parameter(index).output;
}

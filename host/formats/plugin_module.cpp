/*
 * Loads a VST 2.4 shared library, obtains one instance from its entry point and turns C++ calls
 * into requests on that instance's descriptor. The constructor either finishes with an opened
 * instance or throws after unloading the library, so the other methods use the descriptor without
 * testing it. Most requests go through dispatch; parameter values and audio use the descriptor's
 * own function pointers. In the other direction the module calls host_callback, which answers from
 * host_answers, so the rate and block size setters update that state before they tell the module.
 */
#include "plugin_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_error.h"
#include "text.h"

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// What the host answers to the module. Only the version request matters to
// most modules; the rest keeps well-behaved ones informed.
struct HostAnswers {
    float sample_rate = 44100.0f;
    VstIntPtr block_size = 512;
};

// One copy for the whole process: the callback is a plain function and ignores the instance passed
// to it, so it can also answer while the entry point is still running and no instance exists yet.
HostAnswers host_answers;

VstIntPtr host_callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(host_answers.sample_rate);
    case audioMasterGetBlockSize:
        return host_answers.block_size;
    case audioMasterGetCurrentProcessLevel:
        return 4;  // offline
    case audioMasterGetVendorString:
        if (ptr) std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", "Morvandel_42qx developers");
        return 1;
    case audioMasterGetProductString:
        if (ptr) std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", "orvek-render");
        return 1;
    case audioMasterCanDo:
        // Only sending events to the module is claimed; any other capability gets 0.
        if (ptr && (std::strcmp(static_cast<const char*>(ptr), "sendVstEvents") == 0 ||
                    std::strcmp(static_cast<const char*>(ptr), "sendVstMidiEvent") == 0))
            return 1;
        return 0;
    default:
        return 0;  // automation, display updates and the rest need no answer offline
    }
}

// Large enough for any text request; hosts commonly pass far more than the
// nominal lengths because modules write past them.
constexpr size_t text_buffer_size = 512;

}  // namespace

PluginModule::PluginModule(const std::string& path) : path_(path)
{
    // Checked before dlopen so that a missing file or a folder gets a plain message of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw HostError("cannot load module " + quoted(path) + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw HostError("cannot load module " + quoted(path) + ": it is a folder");

    // RTLD_NOW resolves the library's functions at once, so a missing one fails here with a reason
    // and not later in the middle of processing. RTLD_LOCAL keeps its symbols from being used to
    // resolve those of libraries loaded afterwards.
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* reason = ::dlerror();
        throw HostError("cannot load module " + quoted(path) + ": " + (reason ? reason : "unknown reason"));
    }

    void* symbol = ::dlsym(library_, "VSTPluginMain");
    // The older name of the entry point, tried only when the current one is absent.
    if (!symbol) symbol = ::dlsym(library_, "main");
    if (!symbol) {
        ::dlclose(library_);
        // The destructor does not run when a constructor throws, so each failure after dlopen
        // unloads the library itself before throwing.
        throw HostError("not a VST 2.4 module: " + quoted(path) + " has no entry point (VSTPluginMain or main)");
    }
    EntryPoint entry;
    static_assert(sizeof entry == sizeof symbol);
    // dlsym returns an object pointer; copying its bytes avoids a cast to a function pointer,
    // which C++ supports only conditionally. The assertion above keeps the two sizes equal.
    std::memcpy(&entry, &symbol, sizeof entry);

    effect_ = entry(host_callback);
    if (!effect_) {
        ::dlclose(library_);
        throw HostError("the module " + quoted(path) +
                        " refused the host: its entry point returned no instance to the version handshake");
    }
    // Tested before anything else in the descriptor is used, since with another magic number its
    // function pointers cannot be relied on.
    if (effect_->magic != kEffectMagic) {
        char found[16];
        std::snprintf(found, sizeof found, "0x%08x", static_cast<unsigned>(effect_->magic));
        effect_ = nullptr;  // not ours to close: its layout is unknown
        ::dlclose(library_);
        throw HostError("not a VST 2.4 module: " + quoted(path) + " answered a descriptor with the wrong magic number " +
                        found + " (a VST 2.4 descriptor starts with 'VstP')");
    }
    dispatch(effOpen);
}

// The order matters: processing stops while the instance is still open, and the library goes last
// because the code that handles effClose lives in it.
PluginModule::~PluginModule()
{
    if (effect_) {
        if (processing_) set_processing(false);
        dispatch(effClose);  // deletes the instance
    }
    if (library_) ::dlclose(library_);
}

VstIntPtr PluginModule::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginModule::text_request(VstInt32 opcode, VstInt32 index)
{
    // Zero-filled, so a request the module leaves unanswered reads as an empty string. The last
    // byte is set to zero again after the call, in case the module filled the whole buffer.
    char text[text_buffer_size] = {};
    dispatch(opcode, index, 0, text);
    text[text_buffer_size - 1] = '\0';
    return text;
}

std::string PluginModule::effect_name() { return text_request(effGetEffectName); }
std::string PluginModule::vendor() { return text_request(effGetVendorString); }
std::string PluginModule::product() { return text_request(effGetProductString); }
std::string PluginModule::program_name() { return text_request(effGetProgramName); }
int PluginModule::vendor_version() { return static_cast<int>(dispatch(effGetVendorVersion)); }
int PluginModule::interface_version() { return static_cast<int>(dispatch(effGetVstVersion)); }
int PluginModule::midi_input_channels() { return static_cast<int>(dispatch(effGetNumMidiInputChannels)); }
int PluginModule::midi_output_channels() { return static_cast<int>(dispatch(effGetNumMidiOutputChannels)); }

bool PluginModule::can_do(const char* capability)
{
    // The request takes a writable pointer, so the module gets a copy, cut to 511 characters. A
    // negative answer (no) and 0 (not known) both come out as false.
    char text[text_buffer_size];
    std::snprintf(text, sizeof text, "%s", capability);
    return dispatch(effCanDo, 0, 0, text) > 0;
}

bool PluginModule::output_pin(int index, VstPinProperties& pin)
{
    // Cleared first, so fields the module does not fill hold zero and not the caller's old values.
    pin = VstPinProperties{};
    return dispatch(effGetOutputProperties, index, 0, &pin) != 0;
}

std::string PluginModule::parameter_name(int index) { return text_request(effGetParamName, index); }
std::string PluginModule::parameter_label(int index) { return text_request(effGetParamLabel, index); }
std::string PluginModule::parameter_display(int index) { return text_request(effGetParamDisplay, index); }
float PluginModule::parameter(int index) { return effect_->getParameter(effect_, index); }
void PluginModule::set_parameter(int index, float normalised) { effect_->setParameter(effect_, index, normalised); }

bool PluginModule::set_parameter_text(int index, const std::string& text)
{
    // A writable, zero-terminated copy of the whole text, whatever its length.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return dispatch(effString2Parameter, index, 0, copy.data()) != 0;
}

bool PluginModule::parameter_properties(int index, VstParameterProperties& properties)
{
    properties = VstParameterProperties{};
    return dispatch(effGetParameterProperties, index, 0, &properties) != 0;
}

bool PluginModule::can_be_automated(int index) { return dispatch(effCanBeAutomated, index) != 0; }

std::vector<unsigned char> PluginModule::chunk()
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
    // The module keeps ownership of the memory data points to, hence the copy below. No data or a
    // size of 0 or less gives an empty vector.
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// Taken by value to give the module a writable buffer, which is gone once this method returns.
void PluginModule::set_chunk(std::vector<unsigned char> bytes)
{
    dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
}

void PluginModule::set_sample_rate(float rate)
{
    // Stored first, because the module may ask for the rate through the callback while it handles
    // the request.
    host_answers.sample_rate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginModule::set_block_size(int frames)
{
    host_answers.block_size = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void PluginModule::set_processing(bool on)
{
    // Repeated calls send nothing, so the module sees each switch once. Turning off mirrors
    // turning on in reverse: on is resume then start, off is stop then suspend.
    if (on == processing_) return;
    if (on) {
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
    } else {
        dispatch(effStopProcess);
        dispatch(effMainsChanged, 0, 0);
    }
    processing_ = on;
}

// Events belong to the next block, so they are sent before the process call that renders it.
void PluginModule::process_events(VstEvents& events) { dispatch(effProcessEvents, 0, 0, &events); }

void PluginModule::process(float** inputs, float** outputs, int frames)
{
    if (effect_->flags & effFlagsCanReplacing) {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    } else {
        // The old accumulating call adds into the outputs, which the caller cleared.
        effect_->process(effect_, inputs, outputs, frames);
    }
}

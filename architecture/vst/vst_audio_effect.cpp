/*
 * Connects the C function table a VST 2.4 host calls to the virtual methods of an AudioEffect. The
 * constructor puts plain functions into the descriptor and the object's own address beside them;
 * each function recovers the object from there and forwards the call. dispatcher() turns opcodes
 * into method calls, and callHost() goes the other way through the host's callback. Instances must
 * come from new, because effClose deletes them, and the descriptor goes with them.
 */
#include "vst_audio_effect.h"

namespace {

// The host calls through plain C function pointers; these find the object
// again through AEffect::object. A descriptor without an object answers 0.
AudioEffect* instanceOf(AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

VstIntPtr dispatchTrampoline(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                             void* ptr, float opt) {
    AudioEffect* instance = instanceOf(effect);
    return instance ? instance->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// Without an object the output buffers are left as they were.
void processReplacingTrampoline(AEffect* effect, float** inputs, float** outputs,
                                VstInt32 sampleFrames) {
    if (AudioEffect* instance = instanceOf(effect)) {
        instance->processReplacing(inputs, outputs, sampleFrames);
    }
}

void processDoubleReplacingTrampoline(AEffect* effect, double** inputs, double** outputs,
                                      VstInt32 sampleFrames) {
    if (AudioEffect* instance = instanceOf(effect)) {
        instance->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
}

void setParameterTrampoline(AEffect* effect, VstInt32 index, float value) {
    if (AudioEffect* instance = instanceOf(effect)) {
        instance->setParameter(index, value);
    }
}

float getParameterTrampoline(AEffect* effect, VstInt32 index) {
    AudioEffect* instance = instanceOf(effect);
    return instance ? instance->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params) {
    // cEffect is zeroed by its member initialiser before this body runs, so fields not set here,
    // flags among them, start at 0.
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    // The accumulating call is long deprecated; hosts that still use it clear
    // their buffers first, so replacing gives the same result without scratch
    // memory.
    cEffect.process = processReplacingTrampoline;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    // The host reads this copy while dispatcher() checks the member, so a change to one has to be
    // made to both.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the exact type instanceOf() casts back to. A derived
    // pointer stored here could differ in address under multiple inheritance.
    cEffect.object = this;
    cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingTrampoline;
    cEffect.processDoubleReplacing = processDoubleReplacingTrampoline;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    // The descriptor's address tells the host which plug-in is calling.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion() {
    const auto version = static_cast<VstInt32>(callHost(audioMasterVersion));
    return version != 0 ? version : 1;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    // What ptr points to depends on the opcode; this view of it serves only the name, label and
    // display requests.
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            // close() runs while the derived object is still whole. After the delete no member may
            // be touched, so the answer is a constant.
            close();
            delete this;
            return 0;
        case effSetProgram:
            // Checked before narrowing, so a value beyond 32 bits cannot wrap into range. With 8
            // programs, 0 to 7 pass, while -1 and 8 are ignored.
            if (value >= 0 && value < numPrograms) {
                setProgram(static_cast<VstInt32>(value));
            }
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text) {
                setProgramName(text);
            }
            return 0;
        case effGetProgramName:
            if (text) {
                getProgramName(text);
            }
            return 0;
        case effGetParamLabel:
            if (text) {
                getParameterLabel(index, text);
            }
            return 0;
        case effGetParamDisplay:
            if (text) {
                getParameterDisplay(index, text);
            }
            return 0;
        case effGetParamName:
            if (text) {
                getParameterName(index, text);
            }
            return 0;
        case effSetSampleRate:
            // The rate travels in the float argument, whereas the block size below comes in value.
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            // 0 switches processing off; any other value switches it on.
            if (value == 0) {
                suspend();
            } else {
                resume();
            }
            return 0;
        case effGetChunk:
            // Here ptr is the place where getChunk() puts the address of its block, and the answer
            // is the size. A nonzero index asks for a single preset instead of the whole bank.
            return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            // Here ptr is the data itself and value its length in bytes.
            return ptr ? setChunk(ptr, static_cast<VstInt32>(value), index != 0) : 0;
        case effEditGetRect:
            // The tests run left to right, so getRect() is reached only with an editor and a place
            // for the result.
            return cEditor && ptr && cEditor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            // Unlike the request above, a null ptr is passed on, leaving the editor to decide
            // about it.
            return cEditor && cEditor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (cEditor) {
                cEditor->close();
            }
            return 0;
        case effEditIdle:
            if (cEditor) {
                cEditor->idle();
            }
            return 0;
        default:
            // The deprecated editor requests included.
            return 0;
    }
}

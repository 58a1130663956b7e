#pragma once

#include <cstdint>
#include <map>

#include "collector.h"
#include "dsp.h"
#include "meta.h"
#include "tuning.h"
#include "voice_data.h"

// The engine: generator instances (one per voice, or one without voices), the
// control tables that tie host parameter ports, MIDI controllers and voices to
// the generator's controls, and block processing.
//
// Threads: construction, destruction, suspend/resume and sample-rate changes
// never overlap processing. Event intake and process_audio run on the audio
// thread. Host parameter and chunk calls may run on any thread and only write
// `ports` and `polyphony` (through store_cell) and `pending_tuning`.
class VSTPlugin {
public:
    int32_t voice_limit;        // voices built for; 0 = no voice management
    int32_t n_instances;        // max(voice_limit, 1)
    int32_t nvoices;            // voices in effect: instances 0 .. nvoices-1
    bool running;               // host processing switch
    bool display_changed;       // host display must be refreshed after this block
    int32_t srate;              // Hz
    ::dsp** dsp;                // instance i is voice i
    VSTUI** ui;                 // collector i describes instance i
    int32_t n_inctrls;
    int32_t n_outctrls;
    int32_t polyphony;          // requested voices; applied by process_audio
    int32_t current_tuning;     // 0 = equal temperament, t >= 1 = mts->entries[t-1]
    int32_t* ctrls;             // port -> element index
    float* ports;               // port -> value in the control's units
    float* portvals;            // port -> value last pushed into the instances
    float* midivals[16];        // channel -> port -> value a new voice takes over
    int32_t* inctrls;           // input ordinal -> element index
    int32_t* outctrls;          // output ordinal -> element index
    int32_t freq_elem;          // voice controls, -1 if none
    int32_t gain_elem;
    int32_t gate_elem;
    const char** units;         // port -> unit text or null
    uint32_t outbuf_len;        // samples in each outbuf buffer
    float** outbuf;             // per-voice render target (voice mode)
    float** inbuf;              // one silent sample per input (voice mode)
    std::map<uint8_t, int32_t> cc_map;  // controller number -> input ordinal
    uint8_t rpn_param_msb[16];
    uint8_t rpn_param_lsb[16];
    uint8_t data_entry_msb[16];
    uint8_t data_entry_lsb[16];
    VoiceData* vd;              // voice mode only
    // A tuning selected from a host thread, applied to the voice record by the
    // next block; -1 when none is waiting.
    int32_t pending_tuning = -1;

    static Meta* meta;
    static int32_t n_tunings;
    static MTSTunings* mts;

    // main thread
    VSTPlugin(int voice_limit, int srate);
    ~VSTPlugin();
    VSTPlugin(const VSTPlugin&) = delete;
    VSTPlugin& operator=(const VSTPlugin&) = delete;

    // Number of host parameters, counted with a throw-away generator.
    static int numControls();
    // The generator's metadata value for key, or `def` itself.
    static const char* meta_get(const char* key, const char* def);
    // The process-wide tuning collection, loaded on first use.
    static MTSTunings* load_sysex_data();

    // audio thread, while processing
    void process_audio(int blocksz, float** inputs, float** outputs);
    void process_midi(unsigned char* data, int sz);
    void process_sysex(unsigned char* data, int sz);
    // Applies a tuning that a host thread selected (pending_tuning) to the
    // voice record; called at the start of every block.
    void apply_pending_tuning();

    // Voice operations; voice mode only, on the audio thread (or, for
    // all_notes_off(), in suspend).
    int alloc_voice(uint8_t ch, int8_t note, int8_t vel);
    int dealloc_voice(uint8_t ch, int8_t note, int8_t vel);
    void voice_on(int i, int8_t note, int8_t vel, uint8_t ch);
    void update_voices(uint8_t ch);
    void all_notes_off(uint8_t ch);
    void all_notes_off();
    void queued_notes_off();

    // Writes value into control element j of voice i.
    void set_voice_control(int i, int32_t j, float value) { *ui[i]->elems[j].value_ptr = value; }
    // Closes the gate of voice i, when the generator has a gate control.
    void gate_off(int i)
    {
        if (gate_elem >= 0) set_voice_control(i, gate_elem, 0.0f);
    }

private:
    void scan_elements();
};

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atomic_cell.h"

#include "calloc_array.h"
#include "channel_buffers.h"
#include "channel_controllers.h"
#include "collector.h"
#include "dsp.h"
#include "grouped_dsp.h"
#include "meta.h"
#include "owned_objects.h"
#include "resting_dsp.h"
#include "tuning.h"
#include "tuning_selections.h"
#include "voice_data.h"

// The engine: generator instances (one per voice, or one without voices), the
// control tables that tie host parameter ports, MIDI controllers and voices to
// the generator's controls, and block processing.
//
// Threads: construction, destruction, reset, reserve_block and
// all_notes_off() never overlap processing. Event intake and process_audio
// run on the audio thread. Host parameter and chunk calls may run on any
// thread and only write `ports` and `polyphony` (through store_cell) and
// queue tuning selections (`pending_tunings`).
class VSTPlugin {
public:
    // note_voice names voices with signed 8-bit numbers.
    static constexpr int max_voices = 127;

    int32_t voice_limit;        // voices built for; 0 = no voice management
    int32_t n_instances;        // max(voice_limit, 1)
    int32_t nvoices;            // voices in effect: instances 0 .. nvoices-1
    bool running;               // host processing switch
    bool display_changed;       // host display must be refreshed after this block
    int32_t srate;              // Hz
    owned_objects<::dsp> dsp;   // instance i is voice i
    owned_objects<VSTUI> ui;    // collector i describes instance i
    // Instance i's rest query, null when its generator offers none.
    calloc_array<resting_dsp*> resting;
    // Instance i answered that it rests, and since then neither its control
    // cells (written only through set_voice_control) nor the floating-point
    // mode (resting_mode) have changed, nor has it rendered: it still rests.
    calloc_array<bool> known_resting;
    uint32_t resting_mode = 0;  // MXCSR without its exception flags
    // Instance i's group rendering, null when its generator offers none:
    // voices rendered side by side, group_width at a time (1 without it).
    calloc_array<grouped_dsp*> grouped;
    static constexpr int max_group_width = 16;
    int32_t group_width = 1;
    int32_t polyphony;          // requested voices; applied by process_audio
    int32_t current_tuning;     // 0 = equal temperament, t >= 1 = mts->entries[t-1]

    // Control tables, built by the element scan of ui[0].
    int32_t n_inctrls;
    int32_t n_outctrls;
    calloc_array<int32_t> ctrls;      // port -> element index
    calloc_array<float> ports;        // port -> value in the control's units, as the host set it
    calloc_array<float> portvals;     // port -> value of `ports` last pushed into the instances
    calloc_array<float> midivals[16]; // channel -> port -> value a new voice takes over
    calloc_array<int32_t> inctrls;    // input ordinal -> element index
    calloc_array<int32_t> outctrls;   // output ordinal -> element index
    calloc_array<const char*> units;  // port -> unit text or null
    std::vector<std::string> port_names;  // port -> the name hosts see (its label, or its groups' and label)
    std::map<uint8_t, int32_t> cc_map;  // controller number -> input ordinal
    int32_t freq_elem;          // voice controls, -1 if none
    int32_t gain_elem;
    int32_t gate_elem;

    uint32_t outbuf_len;        // samples in each outbuf buffer
    // Per-voice render targets (voice mode): group_width sets of the
    // generator's outputs, set k from channel k * outputs on.
    ChannelBuffers outbuf;
    ChannelBuffers inbuf;       // one silent sample per input (voice mode)
    // Per generator input: the block's samples when the host shares the
    // input's memory with an output, or silence when it hands none.
    ChannelBuffers input_copies;
    uint32_t input_copies_len = 0;  // samples in each input_copies buffer
    calloc_array<float*> block_inputs;  // the inputs the generator reads this block
    ChannelControllers midi_state;
    std::unique_ptr<VoiceData> vd;  // voice mode only
    // Tunings selected from a host thread, applied in order on the audio
    // thread at the next event intake or block.
    TuningSelections pending_tunings;
    // A tuning was applied since the last block: the host's display of the
    // "tuning" parameter must be refreshed after the next one.
    bool tuning_applied = false;

    static Meta* meta;
    static int32_t n_tunings;
    static MTSTunings* mts;

    // [main-thread]
    VSTPlugin(int voice_limit, int srate);
    ~VSTPlugin();
    VSTPlugin(const VSTPlugin&) = delete;
    VSTPlugin& operator=(const VSTPlugin&) = delete;

    // The voice count the generator's metadata declares ("nvoices"), limited
    // to 0 .. max_voices.
    static int declared_voices();
    // Number of host parameters, counted with a throw-away generator.
    static int numControls();
    // The generator's metadata value for key, or `def` itself.
    static const char* meta_get(const char* key, const char* def);
    // The process-wide tuning collection, loaded on first use.
    static MTSTunings* load_sysex_data();

    // [main-thread] never while processing: every instance initialised at
    // `rate`, so that the next block pushes every current host value.
    void reset(int rate);
    // [main-thread] never while processing, or [audio-thread] before a
    // block's events: the requested polyphony in effect now, so that the
    // notes that follow are kept.
    void settle_polyphony();
    // [main-thread] never while processing: the mixing buffers and the input
    // copies hold blocks of `frames` samples, so that processing them
    // allocates nothing.
    void reserve_block(int frames);

    // [audio-thread] while processing
    void process_audio(int blocksz, float** inputs, float** outputs);
    void process_midi(const unsigned char* data, int sz);
    void process_sysex(const unsigned char* data, int sz);
    // Applies the tunings that host threads selected, in order, to the voice
    // record; at the start of every event intake and block.
    void apply_pending_tuning();
    // Selects tuning t (0 = equal temperament): `current_tuning` at once,
    // the voice record at the next event intake or block. Any thread, one
    // selection at a time.
    void select_tuning(int t);

    // What the core reaches, by name rather than through the tables.
    // [any-thread]
    int input_count() const { return dsp[0]->getNumInputs(); }
    int output_count() const { return dsp[0]->getNumOutputs(); }
    int control_port_count() const { return ui[0]->port_count; }
    int voice_capacity() const { return voice_limit; }
    // The control element of host port p, 0 <= p < control_port_count().
    const ui_elem_record_t& port_element(int p) const;
    const char* port_unit(int p) const { return units[p]; }
    const std::string& port_name(int p) const { return port_names[static_cast<size_t>(p)]; }
    // The symbol the generator declares for port p ("symbol" metadata), or null.
    const char* port_symbol(int p) const { return ui[0]->last_meta(ctrls[p], "symbol"); }
    // The generator's description in declaration order: elements
    // 0 .. element_count()-1, the boxes it opens and closes among its
    // controls, and the last value declared for `key` on element j (or null).
    int element_count() const { return ui[0]->elem_count; }
    const ui_elem_record_t& element(int j) const { return ui[0]->elems[j]; }
    const char* element_meta(int j, const char* key) const { return ui[0]->last_meta(j, key); }
    // [any-thread] one atomic load or store; the next block picks a store up
    float port_value(int p) const { return load_cell(ports[p]); }
    void set_port_value(int p, float value) { store_cell(ports[p], value); }
    int requested_polyphony() const { return load_cell(polyphony); }
    void request_polyphony(int voices) { store_cell(polyphony, voices); }
    int selected_tuning() const { return load_cell(current_tuning); }
    // The tuning files loaded (0 without voices), and the name of file t,
    // 1 <= t <= tuning_count().
    static int tuning_count() { return load_cell(n_tunings); }
    static const char* tuning_file_name(int t) { return mts->entries[static_cast<size_t>(t - 1)].name; }
    // [main-thread] (controller number, host port) of every mapped MIDI
    // controller, in controller order.
    std::vector<std::pair<int, int>> mapped_controllers() const;
    // [main-thread] never while processing: the host's processing switch;
    // stopping releases every note.
    void start_processing() { running = true; }
    void stop_processing();
    // [audio-thread] after a block: the host must re-read the parameters.
    bool host_display_changed() const { return display_changed; }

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
    void set_voice_control(int i, int32_t j, float value)
    {
        *ui[i]->elems[j].value_ptr = value;
        known_resting[i] = false;
    }
    // Closes the gate of voice i, when the generator has a gate control.
    void gate_off(int i)
    {
        if (gate_elem >= 0) set_voice_control(i, gate_elem, 0.0f);
    }

private:
    void scan_elements();
    void allocate_tables(int32_t port_count);
    // outbuf and input_copies hold at least `frames` samples per channel.
    void grow_scratch(uint32_t frames);
    // The block's inputs as the generator must read them: copied where the
    // host shares them with an output, silent where it hands none.
    float** separate_inputs(float** inputs, float** outputs, int count);
    // Returns voice i to the free voices: gate closed, its note forgotten.
    void release_voice(int i);
    // The requested polyphony in effect: every voice closed and free.
    void apply_polyphony(int32_t requested);
    void push_changed_ports();
    // Whether voice v rests: its block would be +0 and change nothing.
    bool voice_rests(int v);
    // Forgets every known rest when the floating-point mode has changed.
    // csr: the floating-point control register as the block runs with it.
    void check_resting_mode(uint32_t csr);
    // Renders the voices from `first` on that do not rest, up to
    // group_width of them, into the outbuf sets in voice order, and mixes
    // every voice before the returned one (resting ones owe +0: zeros_owed).
    int render_voice_group(int first, int count, float** inputs, float** outputs, bool& zeros_owed);
    void apply_tuning(int32_t t);
};

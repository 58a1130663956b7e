/*
 * Builds and releases the generator instances and the tables that connect their controls to host
 * ports, MIDI controllers and voices. The constructor fixes the voice count, creates each instance
 * with its own collector, sizes the tables from the first collector and lets scan_elements fill
 * them. Without voices there is one instance and no voice record or render buffers. numControls
 * repeats the collecting step on a temporary generator. The tuning collection is shared by the
 * whole process and outlives any one engine.
 */
#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fatal_check.h"
#include "generator_factory.h"
#include "metadata.h"

int32_t VSTPlugin::n_tunings = 0;
MTSTunings* VSTPlugin::mts = nullptr;

namespace {

// note_voice names voices with signed 8-bit numbers.
constexpr int max_voices = 127;

int declared_voices()
{
    return std::atoi(VSTPlugin::meta_get("nvoices", "0"));
}

// Shrinks a table to `count` entries; null when empty or out of memory.
int32_t* shrink_table(int32_t* table, int32_t count)
{
    // realloc with size 0 may free the table or return a pointer, depending on the library, so the
    // empty case is settled here.
    if (count == 0) {
        std::free(table);
        return nullptr;
    }
    return static_cast<int32_t*>(std::realloc(table, static_cast<size_t>(count) * sizeof(int32_t)));
}

}  // namespace

MTSTunings* VSTPlugin::load_sysex_data()
{
    // One scan per process, published only once complete.
    static MTSTunings* const collection = [] {
        MTSTunings* scanned = scan_tuning_directories();
        // The count goes out before the pointer, so a thread that acquires a non-null mts also
        // sees the matching count.
        __atomic_store_n(&n_tunings, static_cast<int32_t>(scanned->entries.size()), __ATOMIC_RELEASE);
        __atomic_store_n(&mts, scanned, __ATOMIC_RELEASE);
        return scanned;
    }();
    return collection;
}

int VSTPlugin::numControls()
{
    const int voices = declared_voices();
    std::unique_ptr<::dsp> generator(make_generator());
    VSTUI collector(voices);
    generator->buildUserInterface(&collector);
    int count = collector.port_count;
    if (voices > 0) {
        ++count;  // "polyphony"
        if (load_sysex_data()->entries.size() > 0) ++count;  // "tuning"
    }
    return count;
}

VSTPlugin::VSTPlugin(int voice_limit_arg, int srate_arg)
{
    // Limited to what note_voice can name: 200 becomes 127, and a negative count becomes 0, voice
    // mode off.
    voice_limit = std::clamp(voice_limit_arg, 0, max_voices);
    n_instances = std::max(voice_limit, 1);
    vd = voice_limit >= 1 ? new VoiceData(voice_limit) : nullptr;
    metadata_store();
    if (voice_limit >= 1) load_sysex_data();

    dsp = static_cast<::dsp**>(std::calloc(n_instances, sizeof(::dsp*)));
    ui = static_cast<VSTUI**>(std::calloc(n_instances, sizeof(VSTUI*)));
    ORVEK_CHECK(dsp && ui);
    if (vd) {
        vd->note_info = static_cast<note_info_t*>(std::calloc(n_instances, sizeof(note_info_t)));
        vd->lastgate = static_cast<float*>(std::calloc(n_instances, sizeof(float)));
        ORVEK_CHECK(vd->note_info && vd->lastgate);
    }

    running = false;
    display_changed = false;
    srate = srate_arg;
    nvoices = voice_limit;
    n_inctrls = 0;
    n_outctrls = 0;
    polyphony = voice_limit / 2;
    current_tuning = 0;
    freq_elem = gain_elem = gate_elem = -1;
    for (int ch = 0; ch < 16; ++ch) {
        rpn_param_msb[ch] = rpn_param_lsb[ch] = 127;  // no parameter selected
        data_entry_msb[ch] = data_entry_lsb[ch] = 0;
    }

    if (vd) {
        vd->n_free = voice_limit;
        for (int i = 0; i < voice_limit; ++i) {
            vd->free_queue.push_back(i);
            vd->lastgate[i] = 0.0f;
        }
        for (int ch = 0; ch < 16; ++ch) {
            vd->pitch_bend[ch] = vd->channel_tune[ch] = vd->fine_tune[ch] = vd->coarse_tune[ch] = 0.0f;
            vd->bend_range[ch] = 2.0f;
            std::fill(std::begin(vd->octave_tuning[ch]), std::end(vd->octave_tuning[ch]), 0.0f);
        }
        vd->n_used = 0;
        // Filling each byte with -1 sets the signed 8-bit entries to -1; 0 would not do as the
        // empty mark, because it is the first voice.
        std::memset(vd->note_voice, -1, sizeof(vd->note_voice));
    }

    units = nullptr;
    ctrls = nullptr;
    ports = portvals = nullptr;
    std::fill(std::begin(midivals), std::end(midivals), nullptr);
    inctrls = outctrls = nullptr;
    outbuf = inbuf = nullptr;
    outbuf_len = 0;

    for (int i = 0; i < n_instances; ++i) {
        dsp[i] = make_generator();
        // Each instance needs a collector of its own, since set_voice_control writes through the
        // value pointers of collector i to reach voice i.
        ui[i] = new VSTUI(voice_limit);
        dsp[i]->init(srate);
        dsp[i]->buildUserInterface(ui[i]);
    }

    // The port count is known only after buildUserInterface has run, so the per-port tables are
    // made from here on.
    const int32_t k = ui[0]->port_count;
    const int n = dsp[0]->getNumInputs();
    const int m = dsp[0]->getNumOutputs();
    const size_t kk = static_cast<size_t>(k);
    ctrls = static_cast<int32_t*>(std::calloc(kk, sizeof(int32_t)));
    inctrls = static_cast<int32_t*>(std::calloc(kk, sizeof(int32_t)));
    outctrls = static_cast<int32_t*>(std::calloc(kk, sizeof(int32_t)));
    ports = static_cast<float*>(std::calloc(kk, sizeof(float)));
    portvals = static_cast<float*>(std::calloc(kk, sizeof(float)));
    units = static_cast<const char**>(std::calloc(kk, sizeof(const char*)));
    // calloc of zero entries may return null, so null counts as a failure only when there are
    // ports.
    ORVEK_CHECK(k == 0 || (ctrls && inctrls && outctrls && ports && portvals && units));
    for (int ch = 0; ch < 16; ++ch) {
        midivals[ch] = static_cast<float*>(std::calloc(kk, sizeof(float)));
        ORVEK_CHECK(k == 0 || midivals[ch]);
    }

    // Needs all the tables above and sets the counts that the shrinking below uses.
    scan_elements();

    const int32_t p = n_inctrls, q = n_outctrls;
    inctrls = shrink_table(inctrls, p);
    ORVEK_CHECK(p == 0 || inctrls);
    outctrls = shrink_table(outctrls, q);
    ORVEK_CHECK(q == 0 || outctrls);

    if (voice_limit >= 1) {
        outbuf = static_cast<float**>(std::calloc(static_cast<size_t>(m), sizeof(float*)));
        ORVEK_CHECK(m == 0 || outbuf);
        outbuf_len = 512;
        for (int i = 0; i < m; ++i) {
            outbuf[i] = static_cast<float*>(std::malloc(outbuf_len * sizeof(float)));
            ORVEK_CHECK(outbuf[i]);
        }
        inbuf = static_cast<float**>(std::calloc(static_cast<size_t>(n), sizeof(float*)));
        ORVEK_CHECK(n == 0 || inbuf);
        for (int i = 0; i < n; ++i) {
            inbuf[i] = static_cast<float*>(std::calloc(1, sizeof(float)));
            ORVEK_CHECK(inbuf[i]);
        }
    }
}

void VSTPlugin::scan_elements()
{
    const VSTUI& desc = *ui[0];
    // ctrls takes inputs and outputs alike, while inctrls and outctrls split them: a slider, a
    // bargraph and a slider as elements 0, 1, 2 give ctrls 0 1 2, inctrls 0 2 and outctrls 1.
    int32_t s = 0, p = 0, q = 0;
    for (int32_t j = 0; j < desc.elem_count; ++j) {
        const ui_elem_record_t& e = desc.elems[j];
        if (is_output_control(e.kind)) {
            // The collector gives every output control a port.
            ctrls[s++] = j;
            outctrls[q++] = j;
            units[e.port] = desc.last_meta(j, "unit");
            continue;
        }
        if (!is_input_control(e.kind)) continue;

        if (voice_limit >= 1 && e.label) {
            // Only the first control of each name is taken for the voices; a second freq goes on
            // as an ordinary parameter.
            auto take = [&](int32_t& slot, const char* name) {
                if (slot != -1 || std::strcmp(e.label, name) != 0) return false;
                slot = j;
                return true;
            };
            if (take(freq_elem, "freq") || take(gain_elem, "gain") || take(gate_elem, "gate")) continue;
        }

        const char* unit = nullptr;
        auto list = desc.elem_meta.find(j);
        if (list != desc.elem_meta.end()) {
            // A later unit replaces an earlier one, whereas a controller number stays with its
            // first control. The map stores p, the input ordinal this control is about to get, so
            // this loop must run before p++ below.
            for (const auto& [key, value] : list->second) {
                unsigned controller = 0;
                if (std::strcmp(key, "unit") == 0)
                    unit = value;
                else if (std::strcmp(key, "midi") == 0 && std::sscanf(value, "ctrl %u", &controller) == 1)
                    cc_map.emplace(static_cast<uint8_t>(controller & 0xff), p);  // the first claim stays
            }
        }

        ORVEK_CHECK(e.port >= 0);
        ctrls[s++] = j;
        inctrls[p++] = j;
        // Port and last pushed value start equal, so no host change is pending at the start.
        ports[e.port] = portvals[e.port] = e.init;
        units[e.port] = unit;
        for (float* channel_values : midivals) channel_values[e.port] = e.init;
    }
    n_inctrls = p;
    n_outctrls = q;
}

VSTPlugin::~VSTPlugin()
{
    // The channel counts come from a live instance, so they must be read before the loop deletes
    // it; they give the number of buffers to free.
    const int n = dsp[0] ? dsp[0]->getNumInputs() : 0;
    const int m = dsp[0] ? dsp[0]->getNumOutputs() : 0;
    for (int i = 0; i < n_instances; ++i) {
        delete dsp[i];
        delete ui[i];
    }
    std::free(ctrls);
    std::free(inctrls);
    std::free(outctrls);
    std::free(ports);
    std::free(portvals);
    std::free(units);
    for (float* channel_values : midivals) std::free(channel_values);
    if (inbuf) {
        for (int i = 0; i < n; ++i) std::free(inbuf[i]);
        std::free(inbuf);
    }
    if (outbuf) {
        for (int i = 0; i < m; ++i) std::free(outbuf[i]);
        std::free(outbuf);
    }
    std::free(dsp);
    std::free(ui);
    if (vd) {
        // Allocated with calloc, unlike vd itself, so they are freed by hand before the delete.
        std::free(vd->note_info);
        std::free(vd->lastgate);
        delete vd;
    }
}

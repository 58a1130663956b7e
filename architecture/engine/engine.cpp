/*
 * Sets up and resizes the engine that runs a generator: one instance without voices, or one per
 * voice, each with its own collector. The constructor first creates the instances and lets them
 * describe their controls, then builds the control tables from the first collector, and last
 * allocates the audio buffers. Those start at 512 frames and are enlarged by grow_scratch when a
 * longer block is reserved. The tuning collection is shared by all engines in the process.
 */
#include "engine.h"

#include <algorithm>

#include "fatal_check.h"
#include "generator_factory.h"
#include "host_text.h"
#include "metadata.h"

int32_t VSTPlugin::n_tunings = 0;
MTSTunings* VSTPlugin::mts = nullptr;

MTSTunings* VSTPlugin::load_sysex_data()
{
    // One scan per process, published only once complete; freed when the
    // module is unloaded.
    static const std::unique_ptr<MTSTunings> collection = [] {
        std::unique_ptr<MTSTunings> scanned(scan_tuning_directories());
        // The count is stored before the pointer, so a thread that reads the pointer with acquire
        // order and finds it set also sees the count and the entries.
        __atomic_store_n(&n_tunings, static_cast<int32_t>(scanned->entries.size()), __ATOMIC_RELEASE);
        __atomic_store_n(&mts, scanned.get(), __ATOMIC_RELEASE);
        return scanned;
    }();
    return collection.get();
}

int VSTPlugin::declared_voices()
{
    return std::clamp(text_to_int(meta_get("nvoices", "0")), 0, max_voices);
}

// Counts on a temporary generator, without building an engine. With voices, 5 ports become 6 with
// "polyphony", and 7 if tunings were found.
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
    : voice_limit(std::clamp(voice_limit_arg, 0, max_voices)),
      n_instances(std::max(voice_limit, 1)),
      nvoices(voice_limit),
      running(false),
      display_changed(false),
      srate(srate_arg),
      polyphony(voice_limit / 2),
      current_tuning(0),
      n_inctrls(0),
      n_outctrls(0),
      freq_elem(-1),
      gain_elem(-1),
      gate_elem(-1),
      outbuf_len(0)
{
    metadata_store();
    if (voice_limit >= 1) {
        vd = std::make_unique<VoiceData>(voice_limit);
        load_sysex_data();
    }

    resting.allocate(static_cast<size_t>(n_instances));
    known_resting.allocate(static_cast<size_t>(n_instances));
    grouped.allocate(static_cast<size_t>(n_instances));
    ORVEK_CHECK(resting && known_resting && grouped);
    for (int i = 0; i < n_instances; ++i) {
        dsp.add(make_generator());
        // The cast gives null when the generator does not implement the optional interface, so
        // users of these tables must test each entry.
        resting[i] = dynamic_cast<resting_dsp*>(dsp[i]);
        grouped[i] = dynamic_cast<grouped_dsp*>(dsp[i]);
        ui.add(new VSTUI(voice_limit));
        dsp[i]->init(srate);
        dsp[i]->buildUserInterface(ui[i]);
    }

    allocate_tables(ui[0]->port_count);
    scan_elements();

    const int n = dsp[0]->getNumInputs();
    if (voice_limit >= 1) {
        const int m = dsp[0]->getNumOutputs();
        // All instances come from the same factory, so the first one's width serves for all, held
        // within 1 .. max_group_width. Two outputs and a width of 4 make 8 buffer channels.
        if (grouped[0]) group_width = std::min(std::max(grouped[0]->group_width(), 1), max_group_width);
        outbuf_len = 512;
        outbuf.allocate(m * group_width, outbuf_len);
        ORVEK_CHECK(m == 0 || outbuf);
        for (int i = 0; i < m; ++i) ORVEK_CHECK(outbuf[i]);
        inbuf.allocate(n, 1);
        ORVEK_CHECK(n == 0 || inbuf);
        for (int i = 0; i < n; ++i) ORVEK_CHECK(inbuf[i]);
    }
    if (n > 0) {
        input_copies_len = 512;
        input_copies.allocate(n, input_copies_len);
        block_inputs.allocate(static_cast<size_t>(n));
        ORVEK_CHECK(input_copies && block_inputs);
        for (int i = 0; i < n; ++i) ORVEK_CHECK(input_copies[i]);
    }
}

VSTPlugin::~VSTPlugin() = default;

void VSTPlugin::reset(int rate)
{
    srate = rate;
    for (int i = 0; i < n_instances; ++i) {
        dsp[i]->init(srate);
        // Initialising changes the instance's state, so what was known about its resting no longer
        // holds.
        known_resting[i] = false;
    }
    // The instances hold their initial controls again: the next block pushes
    // every host value that differs from its initial one.
    const VSTUI& desc = *ui[0];
    for (int32_t j = 0; j < desc.elem_count; ++j)
        if (desc.elems[j].port >= 0) portvals[desc.elems[j].port] = desc.elems[j].init;
}

void VSTPlugin::reserve_block(int frames)
{
    // Without this test a negative count would turn into a huge unsigned one.
    if (frames > 0) grow_scratch(static_cast<uint32_t>(frames));
}

void VSTPlugin::grow_scratch(uint32_t frames)
{
    if (input_copies_len < frames) {
        input_copies.grow(frames);
        for (int i = 0; i < input_copies.channels(); ++i) ORVEK_CHECK(input_copies[i]);
        input_copies_len = frames;
    }
    // Buffers only grow; a shorter block keeps the larger ones.
    if (outbuf_len >= frames) return;
    if (voice_limit >= 1) {
        outbuf.grow(frames);
        for (int i = 0; i < outbuf.channels(); ++i) ORVEK_CHECK(outbuf[i]);
    }
    outbuf_len = frames;
}

const ui_elem_record_t& VSTPlugin::port_element(int p) const
{
    const int32_t j = ctrls[p];
    // ctrls was filled in scan order, so this confirms that the position equals the port number.
    ORVEK_CHECK(p == ui[0]->elems[j].port);
    return ui[0]->elems[j];
}

std::vector<std::pair<int, int>> VSTPlugin::mapped_controllers() const
{
    std::vector<std::pair<int, int>> mapped;
    // cc_map holds places in inctrls, so the port is reached through the element.
    for (const auto& [controller, ordinal] : cc_map) mapped.emplace_back(controller, ui[0]->elems[inctrls[ordinal]].port);
    return mapped;
}

void VSTPlugin::stop_processing()
{
    running = false;
    // Voice data exists only with voices, so there are no notes to end otherwise.
    if (voice_limit > 0) all_notes_off();
}

#include "engine.h"

#include "fatal_check.h"

// Voice allocation and release. All of it runs on the audio thread (event
// intake and block processing), or in suspend for all_notes_off(); the queues
// and pending_off have a fixed capacity, so nothing allocates.

namespace {

// Removes the first entry equal to voice; the others keep their order.
bool remove_first(boost::circular_buffer<int>& queue, int voice)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (*it == voice) {
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// Forgets the note a voice plays, unless a newer voice has taken the note over
// (after a deferred note-off the same note may start again on another voice).
void forget_note(VoiceData& vd, int voice)
{
    const note_info_t& played = vd.note_info[voice];
    if (vd.note_voice[played.ch][played.note] == voice) vd.note_voice[played.ch][played.note] = -1;
}

}  // namespace

void VSTPlugin::voice_on(int i, int8_t note, int8_t vel, uint8_t ch)
{
    if (vd->lastgate[i] == 1.0f && gate_elem >= 0) {
        // The generator saw the gate open: let it see it closed for one sample,
        // so that the envelope restarts.
        gate_off(i);
        dsp[i]->compute(1, inbuf, outbuf);
    }
    if (freq_elem >= 0) set_voice_control(i, freq_elem, vd->voice_pitch(ch, note));
    if (gate_elem >= 0) set_voice_control(i, gate_elem, 1.0f);
    if (gain_elem >= 0) set_voice_control(i, gain_elem, static_cast<float>(static_cast<double>(vel) * (1.0 / 127)));
    for (int32_t k = 0; k < n_inctrls; ++k) {
        const int32_t j = inctrls[k];
        set_voice_control(i, j, midivals[ch][ui[0]->elems[j].port]);
    }
}

int VSTPlugin::alloc_voice(uint8_t ch, int8_t note, int8_t vel)
{
    if (note < 0) return -1;  // not a MIDI note number; would index note_voice out of range

    int i = vd->note_voice[ch][note];
    if (i >= 0) {
        // Restart of a sounding note: same voice, now the most recent.
        gate_off(i);
        voice_on(i, note, vel, ch);
        if (remove_first(vd->used_queue, i)) vd->used_queue.push_back(i);
        return i;
    }

    if (vd->n_free > 0) {
        i = vd->free_queue.front();
        vd->free_queue.pop_front();
        --vd->n_free;
        vd->used_queue.push_back(i);
        vd->note_info[i] = note_info_t{ch, note};
        ++vd->n_used;
        voice_on(i, note, vel, ch);
        vd->note_voice[ch][note] = static_cast<int8_t>(i);
        return i;
    }

    // Steal the voice started or restarted longest ago, whatever its channel.
    ORVEK_CHECK(vd->n_used > 0);
    i = vd->used_queue.front();
    gate_off(i);
    forget_note(*vd, i);
    vd->pending_off.erase(i);
    vd->used_queue.pop_front();
    vd->used_queue.push_back(i);
    vd->note_info[i] = note_info_t{ch, note};
    voice_on(i, note, vel, ch);
    vd->note_voice[ch][note] = static_cast<int8_t>(i);
    return i;
}

int VSTPlugin::dealloc_voice(uint8_t ch, int8_t note, int8_t)
{
    if (note < 0) return -1;  // not a MIDI note number; would index note_voice out of range

    const int i = vd->note_voice[ch][note];
    if (i < 0) return -1;

    if (vd->lastgate[i] == 0.0f && gate_elem >= 0) {
        // The generator has not seen this gate open yet: keep it open until the
        // next block starts.
        vd->pending_off.insert(i);
        vd->note_voice[ch][note] = -1;
        return i;
    }

    release_voice(i);
    return i;
}

void VSTPlugin::release_voice(int i)
{
    ORVEK_CHECK(vd->n_free < nvoices);
    vd->free_queue.push_back(i);
    ++vd->n_free;
    gate_off(i);
    forget_note(*vd, i);
    vd->pending_off.erase(i);
    if (remove_first(vd->used_queue, i)) --vd->n_used;
}

void VSTPlugin::queued_notes_off()
{
    if (vd->pending_off.empty()) return;
    for (int i = 0; i < nvoices; ++i)
        if (vd->pending_off.count(i) != 0) release_voice(i);
}

void VSTPlugin::update_voices(uint8_t ch)
{
    if (freq_elem < 0) return;
    for (int i : vd->used_queue) {
        if (vd->note_info[i].ch == ch) set_voice_control(i, freq_elem, vd->voice_pitch(ch, vd->note_info[i].note));
    }
}

void VSTPlugin::all_notes_off(uint8_t ch)
{
    // Released oldest first, so the free queue gets them in that order.
    int on_channel[max_voices];
    int count = 0;
    for (const int i : vd->used_queue)
        if (vd->note_info[i].ch == ch) on_channel[count++] = i;
    for (int k = 0; k < count; ++k) release_voice(on_channel[k]);
    vd->pitch_bend[ch] = 0.0f;
}

void VSTPlugin::all_notes_off()
{
    for (int i = 0; i < nvoices; ++i) gate_off(i);
    for (float& bend : vd->pitch_bend) bend = 0.0f;
    vd->reset_queues(nvoices);
}

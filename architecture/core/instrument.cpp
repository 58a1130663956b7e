// The instrument's lifecycle, processing and event intake, and its
// description from the generator's metadata.
#include "instrument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "description_check.h"
#include "engine.h"
#include "generator_factory.h"
#include "host_text.h"

Instrument::Instrument(double rate)
    : engine(std::make_unique<VSTPlugin>(VSTPlugin::declared_voices(), truncate_to_int(rate))),
      control_count(engine->ui[0]->port_count)
{
    build_parameter_list();
}

Instrument::~Instrument() = default;

int Instrument::declared_parameter_count() { return VSTPlugin::numControls(); }
bool Instrument::declares_voices() { return VSTPlugin::declared_voices() > 0; }
const char* Instrument::name() { return VSTPlugin::meta_get("name", "mydsp"); }
const char* Instrument::vendor() { return VSTPlugin::meta_get("author", ""); }
const char* Instrument::product() { return VSTPlugin::meta_get("description", ""); }
const char* Instrument::version() { return VSTPlugin::meta_get("version", "0.0"); }
const char* Instrument::licence() { return VSTPlugin::meta_get("license", ""); }

std::vector<std::string> Instrument::description_problems()
{
    const std::unique_ptr<dsp> generator(make_generator());
    return ::description_problems(*generator);
}

int Instrument::num_inputs() const { return engine->dsp[0]->getNumInputs(); }
int Instrument::num_outputs() const { return engine->dsp[0]->getNumOutputs(); }
bool Instrument::has_voices() const { return engine->voice_limit > 0; }

void Instrument::activate(double rate, int max_block)
{
    engine->reset(truncate_to_int(rate));
    engine->reserve_block(max_block);
    engine->settle_polyphony();
    engine->running = true;
}

void Instrument::deactivate()
{
    engine->running = false;
    if (has_voices()) engine->all_notes_off();
}

void Instrument::set_rate(double rate)
{
    engine->reset(truncate_to_int(rate));
}

void Instrument::set_max_block(int frames)
{
    engine->reserve_block(frames);
}

void Instrument::begin_events()
{
    // A "polyphony" and a tuning selected since the last block reach the
    // notes of this batch.
    engine->settle_polyphony();
    engine->apply_pending_tuning();
}

void Instrument::receive_midi(const unsigned char* bytes, int size)
{
    // The engine reads a status byte and two data bytes.
    unsigned char message[3] = {0, 0, 0};
    std::memcpy(message, bytes, static_cast<size_t>(std::clamp(size, 0, 3)));
    engine->process_midi(message, 3);
}

void Instrument::receive_sysex(const unsigned char* data, int size)
{
    if (has_voices()) engine->process_sysex(data, size);
}

void Instrument::report_unknown_event(int type) const
{
    std::fprintf(stderr, "%s: unknown event type %d\n", name(), type);
}

bool Instrument::process(int frames, float** inputs, float** outputs)
{
    if (frames < 0) return false;
    engine->process_audio(frames, inputs, outputs);
    return engine->display_changed;
}

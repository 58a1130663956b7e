#include "clap_descriptor.h"

#include <string>
#include <vector>

#include "clap_plugin_id.h"
#include "instrument.h"

namespace {

// The descriptor and the texts it points into, made in place (they never
// move). The shape needs an instance: one is made for it and thrown away.
class Description {
public:
    Description()
    {
        const Instrument instrument(48000.0);
        text = instrument.description();
        if (instrument.is_effect()) {
            features.push_back(CLAP_PLUGIN_FEATURE_AUDIO_EFFECT);
        } else {
            features.push_back(CLAP_PLUGIN_FEATURE_INSTRUMENT);
            features.push_back(CLAP_PLUGIN_FEATURE_SYNTHESIZER);
        }
        if (instrument.num_outputs() == 2) features.push_back(CLAP_PLUGIN_FEATURE_STEREO);
        if (instrument.num_outputs() == 1) features.push_back(CLAP_PLUGIN_FEATURE_MONO);
        features.push_back(nullptr);
        descriptor = clap_plugin_descriptor_t{CLAP_VERSION_INIT, clap_plugin_id(), Instrument::name(),
                                              Instrument::vendor(), "", "", "", Instrument::version(),
                                              text.c_str(), features.data()};
    }
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    clap_plugin_descriptor_t descriptor;

private:
    std::string text;
    std::vector<const char*> features;  // null-terminated
};

}  // namespace

const clap_plugin_descriptor_t* clap_descriptor()
{
    // Kept until the file is unloaded: a host may hold the pointer as long.
    static const Description description;
    return &description.descriptor;
}

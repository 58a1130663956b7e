/*
 * Holds the table of plug-in cases that the parameterised CLAP tests run over, built once on the
 * first call and handed out by reference, which stays valid until exit.
 */
#include "clap_plugins.h"

const std::vector<ClapPluginCase>& clap_plugin_cases()
{
    static const std::vector<ClapPluginCase> cases = {
        {"Morvandel", MORVANDEL_CLAP_PATH, ORVEK_MODULE_PATH, "orvek.Morvandel_42qx",
         {"instrument", "synthesizer", "stereo"}, 0, 2, true, false},
        {"MorvandelPoly", POLY_CLAP_PATH, POLY_EDITION_PATH,
         "orvek.Morvandel_42qx_Poly", {"instrument", "synthesizer", "stereo"}, 0, 2, true, true},
        {"StereoDrive", EFFECT_CLAP_PATH, EFFECT_MODULE_PATH, "org.example.stereo-drive",
         {"audio-effect", "stereo"}, 2, 2, false, false},
    };
    return cases;
}

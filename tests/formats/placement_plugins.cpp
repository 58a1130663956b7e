/*
 * Builds the records by which the tests find each plug-in's VST, LV2 and CLAP builds; paths are
 * joined from adjacent literals, so the directory macros must expand to string literals.
 */
#include "placement_plugins.h"

PluginFiles poly_edition()
{
    // The first field goes into googletest case names, so it needs letters, digits or underscores
    // only.
    return {"PolyEdition", ORVEK_BUILD_DIR "/Morvandel_42qx_Poly.so", ORVEK_BUILD_DIR "/lv2/Morvandel_42qx_Poly.lv2",
            "urn:orvek:Morvandel_42qx_Poly", ORVEK_BUILD_DIR "/Morvandel_42qx_Poly.clap"};
}

PluginFiles mono_edition()
{
    // Only this record fills the last field, pairing "gate" with 1; the others leave it defaulted.
    return {"MonoEdition",   ORVEK_BUILD_DIR "/Morvandel_42qx.so", ORVEK_BUILD_DIR "/lv2/Morvandel_42qx.lv2",
            "urn:orvek:Morvandel_42qx", ORVEK_BUILD_DIR "/Morvandel_42qx.clap", {{"gate", 1.0f}}};
}

PluginFiles voiced_test()
{
    return {"VoicedTest", FORMATS_PLUGIN_DIR "/VoicedTest.so", FORMATS_PLUGIN_DIR "/VoicedTest.lv2", "urn:orvek:VoicedTest",
            FORMATS_PLUGIN_DIR "/VoicedTest.clap"};
}

PluginFiles mapped_test()
{
    return {"MappedTest", FORMATS_PLUGIN_DIR "/MappedTest.so", FORMATS_PLUGIN_DIR "/MappedTest.lv2", "urn:orvek:MappedTest",
            FORMATS_PLUGIN_DIR "/MappedTest.clap"};
}

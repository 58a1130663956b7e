// Compiled into every binary of one plug-in (its modules and the program
// that describes it), with ORVEK_GENERATOR_HEADER naming the header of its
// generator class ORVEK_GENERATOR_CLASS, ORVEK_LV2_URI the URI and
// ORVEK_CLAP_ID the CLAP id its build declares ("": one made from the
// generator's name). Defines the functions the layer's libraries leave to
// the plug-in.
#include ORVEK_GENERATOR_HEADER

#ifndef ORVEK_LV2_URI
#define ORVEK_LV2_URI ""
#endif
#ifndef ORVEK_CLAP_ID
#define ORVEK_CLAP_ID ""
#endif
#ifndef ORVEK_PLUGIN_NAME
#define ORVEK_PLUGIN_NAME ""
#endif
#ifndef ORVEK_VST_ORIGINAL_MODULE
#define ORVEK_VST_ORIGINAL_MODULE false
#endif

// A new instance of the plug-in's generator; the engine owns it.
dsp* make_generator()
{
    return new ORVEK_GENERATOR_CLASS();
}

const char* lv2_declared_uri()
{
    return ORVEK_LV2_URI;
}

const char* clap_declared_id()
{
    return ORVEK_CLAP_ID;
}

const char* declared_plugin_name()
{
    return ORVEK_PLUGIN_NAME;
}

bool vst_original_module()
{
    return ORVEK_VST_ORIGINAL_MODULE;
}

#ifndef ORVEK_HAS_FACTORY_SOUNDS
// Built without factory sounds (the table is compiled in beside the
// binding when it has them).
int bound_factory_sound_count()
{
    return 0;
}

const char* bound_factory_sound_name(int)
{
    return "";
}

int bound_factory_sound_settings(int, const int**, const double**)
{
    return 0;
}
#endif

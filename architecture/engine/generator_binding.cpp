// Compiled once per plug-in, with ORVEK_GENERATOR_HEADER naming the header of
// the generator class ORVEK_GENERATOR_CLASS that the plug-in is built from. Defines the
// engine's make_generator (generator_factory.h), whose header the final
// target does not see.
#include ORVEK_GENERATOR_HEADER

dsp* make_generator()
{
    return new ORVEK_GENERATOR_CLASS();
}

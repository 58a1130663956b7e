// Compiled once per plug-in, with ORVEK_GENERATOR_HEADER naming the header of
// the generator class `mydsp` that the plug-in is built from.
#include "generator_factory.h"

#include ORVEK_GENERATOR_HEADER

dsp* make_generator()
{
    return new mydsp();
}

/*
 * Wraps a single generator voice, passing its metadata on with two entries overridden and
 * unwrapping a group of wrappers so that their inner voices render together.
 */
#include "morvandel_poly.h"

#include "meta.h"

void morvandel_poly::metadata(Meta* m)
{
    voice.metadata(m);
    // Later declarations win: the edition's name replaces the generator's.
    m->declare("name", "Morvandel_42qx Poly");
    m->declare("nvoices", "8");
}

void morvandel_poly::compute_group(int size, grouped_dsp* const* group, int count, float** inputs,
                                   float** const* outputs)
{
    constexpr int most = 8;
    grouped_dsp* voices[most];
    const int members = size < most ? size : most;
    // The cast is unchecked, so every group member must be a morvandel_poly.
    for (int k = 0; k < members; ++k) voices[k] = &static_cast<morvandel_poly*>(group[k])->voice;
    voice.compute_group(members, voices, count, inputs, outputs);
}

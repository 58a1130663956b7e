#include "morvandel_poly.h"

#include "meta.h"

void morvandel_poly::metadata(Meta* m)
{
    voice.metadata(m);
    // Later declarations win: the edition's name replaces the generator's.
    m->declare("name", "Morvandel_42qx Poly");
    m->declare("nvoices", "8");
}

#include "drawing_libraries.h"

#include <cairo.h>
#include <dlfcn.h>

void keep_drawing_libraries_loaded()
{
    Dl_info found{};
    if (!dladdr(reinterpret_cast<void*>(&cairo_create), &found) || !found.dli_fname) return;
    // Already loaded: this only marks it never to be unloaded (and so its
    // dependencies), and the count it adds is never given back on purpose.
    dlopen(found.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

#include "x11_error_trap.h"

#include <X11/Xlibint.h>

#include <cstdlib>
#include <new>

namespace {

// The connection frees the record's private data with it.
int free_trap(XExtData* data)
{
    delete reinterpret_cast<X11ErrorTrap*>(data->private_data);
    data->private_data = nullptr;
    return 0;
}

// Called for every error of the connection before the process-wide handler.
int on_error(Display* display, xError*, XExtCodes* codes, int* result)
{
    XEDataObject object;
    object.display = display;
    if (XExtData* data = XFindOnExtensionList(XEHeadOfExtensionList(object), codes->extension))
        reinterpret_cast<X11ErrorTrap*>(data->private_data)->count_error();
    *result = 0;
    return 1;  // handled: the process-wide handler is not called
}

}  // namespace

X11ErrorTrap* X11ErrorTrap::install(Display* display)
{
    XExtCodes* codes = XAddExtension(display);
    if (!codes) return nullptr;
    // Xlib frees the record itself with malloc's partner.
    auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
    auto* trap = new (std::nothrow) X11ErrorTrap;
    if (!data || !trap) {
        std::free(data);
        delete trap;
        return nullptr;
    }
    data->number = codes->extension;
    data->private_data = reinterpret_cast<XPointer>(trap);
    data->free_private = free_trap;
    XEDataObject object;
    object.display = display;
    XAddToExtensionList(XEHeadOfExtensionList(object), data);
    XESetError(display, codes->extension, on_error);
    return trap;
}

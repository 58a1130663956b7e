// The editor a plug-in offers its host: the window's rectangle, opening it
// in the host's window, idling and closing it. The base routes the
// effEdit* requests here once a plug-in has one.
#pragma once

#include "vst_interface.h"

class VstEditor {
public:
    virtual ~VstEditor() = default;
    // [main-thread] never while processing: the window's rectangle, the
    // same before and after open; the rectangle lives as long as the editor.
    virtual bool getRect(ERect** rect) = 0;
    // [main-thread] never while processing: parent is the host's window
    // (an X11 window id on Linux); false when no window could be made.
    virtual bool open(void* parent) = 0;
    // [main-thread] never while processing
    virtual void close() = 0;
    // [main-thread] never while processing: events handled, changes drawn
    virtual void idle() = 0;
};

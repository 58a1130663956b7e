#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "edit_sink.h"
#include "instrument.h"
#include "placed_layout.h"
#include "view_interaction.h"
#include "view_state.h"

class X11ErrorTrap;

// The instrument's window as an X11 child of a host's window, drawn with
// cairo, on a connection of its own: no thread, no global state, nothing
// outside the parent. Every call on the thread that opened it.
class ViewWindow {
public:
    // The layout at `scale`; instrument and sink outlive the window.
    ViewWindow(Instrument& instrument, EditSink& sink, double scale);
    ~ViewWindow();
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;

    // [any-thread] the window's size in pixels, whether open or not
    int width() const;
    int height() const;

    // [main-thread] never while processing: a child of `parent` on the
    // display that DISPLAY names, shown; false (and nothing left) when the
    // display cannot be reached. Opening an open window closes it first.
    bool open(unsigned long parent);
    // [main-thread] handles the window's events and redraws what changed,
    // values read through the instrument now.
    void idle();
    // [main-thread] destroys the window and its connection; nothing when closed.
    void close();
    bool is_open() const { return display != nullptr; }

    // [main-thread] the window's id, 0 when closed
    unsigned long window_id() const { return window; }
    // [main-thread] X errors on the window's connection since it opened
    int x_errors();

private:
    void handle(const XEvent& event);
    // The values each shown control displays, to find what changed.
    void read_values(std::vector<float>& values) const;
    void damage_all();
    void damage(const Rect& r);
    void redraw();

    Instrument& instrument;
    PlacedLayout layout;
    ViewState state;
    ViewInteraction interaction;
    Display* display = nullptr;
    Window window = 0;
    cairo_surface_t* surface = nullptr;
    X11ErrorTrap* errors = nullptr;  // owned by the connection
    std::vector<float> drawn_values;  // per item, as last drawn
    std::vector<Rect> damaged;
    Time last_press = 0;
    int last_press_x = 0, last_press_y = 0;
};

/*
 * Runs the instrument's window on its own X connection. idle() drains the queued events, compares
 * the parameter values with those last drawn and repaints the union of the rectangles gathered in
 * `damaged`. Pointer input goes to the interaction object, and a true answer from it damages the
 * whole window. Painting happens only in redraw(), so a change shows at the next idle(). Surface,
 * window and connection last from open() to close(), while layout and view state live as long as
 * the object.
 */
#include "view_window.h"

#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "meter_peaks.h"
#include "view_painter.h"
#include "x11_error_trap.h"

namespace {

// Inclusive, on the timestamps of the X events: 400 ms apart still pairs, 401 does not.
constexpr Time double_click_ms = 400;
constexpr int double_click_slop = 4;  // pixels

unsigned modifiers_of(unsigned state) { return (state & ShiftMask) ? ViewInteraction::shift : 0u; }

}  // namespace

// Members are built in the order the class declares them: state is sized from layout, and
// interaction is given both, so layout must stay declared ahead of them.
ViewWindow::ViewWindow(Instrument& shown, EditSink& sink, double scale)
    : instrument(shown),
      layout(place_layout(shown.layout(), shown, scale)),
      state(layout),
      interaction(layout, state, shown, sink)
{
}

ViewWindow::~ViewWindow() { close(); }

int ViewWindow::width() const { return static_cast<int>(layout.size.width); }
int ViewWindow::height() const { return static_cast<int>(layout.size.height); }

bool ViewWindow::open(unsigned long parent)
{
    close();
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Installed before the first request that can fail: a stale parent id is then counted and
    // makes the next call answer 0, where Xlib's default handler would end the process.
    errors = X11ErrorTrap::install(display);
    XWindowAttributes parent_attributes;
    if (!XGetWindowAttributes(display, parent, &parent_attributes)) {
        close();
        return false;
    }
    window = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(width()), static_cast<unsigned>(height()), 0,
                                 0, 0);
    XSelectInput(display, window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask);
    XMapWindow(display, window);
    // XCreateSimpleWindow inherits the parent's visual, so cairo has to be given that one to match
    // the window's pixel format.
    surface = cairo_xlib_surface_create(display, window, parent_attributes.visual, width(), height());
    drawn_values.clear();
    damage_all();
    XFlush(display);
    return true;
}

// Goes from the dependent to what it depends on: surface, window, connection. The null checks let
// open() call it when only the connection exists.
void ViewWindow::close()
{
    if (!display) return;
    // A gesture going on ends with the window.
    interaction.release(0, 0);
    if (surface) {
        // cairo keeps a device (and its caches) per connection until it is
        // finished: finished here, nothing of this window outlives it.
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface));
        // The reference taken above keeps the device valid once the surface drops its own.
        cairo_surface_destroy(surface);
        if (device) {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
    }
    surface = nullptr;
    if (window) XDestroyWindow(display, window);
    window = 0;
    XCloseDisplay(display);  // frees the error trap with the connection
    display = nullptr;
    errors = nullptr;
    damaged.clear();
}

int ViewWindow::x_errors()
{
    if (!display || !errors) return 0;
    // Errors arrive asynchronously, so a round trip collects those of requests already sent. False
    // keeps queued events for idle().
    XSync(display, False);
    return errors->errors();
}

// Gives one slot per layout item, so indexes match drawn_values. Items that are not controls stay
// at 0 and so never differ from an earlier reading.
void ViewWindow::read_values(std::vector<float>& values) const
{
    values.resize(layout.items.size());
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const PlacedItem& item = layout.items[i];
        values[i] = item.kind == PlacedKind::control ? instrument.value(item.parameter) : 0.0f;
    }
}

void ViewWindow::damage_all() { damage(Rect{0, 0, layout.size.width, layout.size.height}); }
void ViewWindow::damage(const Rect& r) { damaged.push_back(r); }

void ViewWindow::handle(const XEvent& event)
{
    switch (event.type) {
        case Expose:
            damage(Rect{static_cast<double>(event.xexpose.x), static_cast<double>(event.xexpose.y),
                        static_cast<double>(event.xexpose.width), static_cast<double>(event.xexpose.height)});
            break;
        case ButtonPress: {
            const XButtonEvent& b = event.xbutton;
            // X reports wheel steps as presses of buttons 4 and 5. Leaving here keeps them out of
            // the double-click record.
            if (b.button == Button4 || b.button == Button5) {
                if (interaction.wheel(b.x, b.y, b.button == Button4 ? 1 : -1, modifiers_of(b.state))) damage_all();
                break;
            }
            if (b.button != Button1) break;
            // A last_press of 0 means no press to pair with. Presses at 1000 and 1300 ms pair and
            // reset it to 0, so one at 1500 ms counts as single.
            const bool double_click = last_press != 0 && b.time - last_press <= double_click_ms &&
                                      std::abs(b.x - last_press_x) <= double_click_slop &&
                                      std::abs(b.y - last_press_y) <= double_click_slop;
            // A third click starts a new pair.
            last_press = double_click ? 0 : b.time;
            last_press_x = b.x;
            last_press_y = b.y;
            if (interaction.press(b.x, b.y, modifiers_of(b.state), double_click)) damage_all();
            break;
        }
        case ButtonRelease:
            if (event.xbutton.button == Button1 && interaction.release(event.xbutton.x, event.xbutton.y)) damage_all();
            break;
        case MotionNotify: {
            // Only the latest position of a run of motions matters.
            XEvent latest = event;
            // Takes queued motions without waiting; when none is left, `latest` holds the last one
            // taken.
            while (XCheckTypedWindowEvent(display, window, MotionNotify, &latest)) {
            }
            if (interaction.motion(latest.xmotion.x, latest.xmotion.y, modifiers_of(latest.xmotion.state))) damage_all();
            break;
        }
        case LeaveNotify:
            // A drag keeps its hovered item even when the pointer leaves the window.
            if (!interaction.dragging() && state.hovered >= 0) {
                state.hovered = -1;
                damage_all();
            }
            break;
        default: break;
    }
}

void ViewWindow::idle()
{
    if (!display) return;
    // XNextEvent blocks on an empty queue, so it is called only while XPending reports events.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    // A tooltip may lie over any control: with one shown, the whole window.
    std::vector<float> values;
    read_values(values);
    const bool tooltip = state.hovered >= 0 && !layout.items[static_cast<size_t>(state.hovered)].tooltip.empty();
    for (size_t i = 0; i < values.size(); ++i) {
        // NaN never equals itself; without the isnan pair, a NaN value would be repainted at every
        // idle(). An index past the end of drawn_values means nothing has been recorded since
        // opening.
        const bool changed = i >= drawn_values.size() || !(values[i] == drawn_values[i] || (std::isnan(values[i]) && std::isnan(drawn_values[i])));
        if (changed && state.shown(layout.items[i])) {
            if (tooltip) damage_all();
            else damage(layout.items[i].rect);
        }
    }
    drawn_values = values;
    // The steady clock does not jump when the system time is set, so hold times stay true.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    for (int moved : hold_meter_peaks(layout, state, instrument, now))
        if (state.shown(layout.items[static_cast<size_t>(moved)])) damage(layout.items[static_cast<size_t>(moved)].rect);
    redraw();
}

void ViewWindow::redraw()
{
    if (damaged.empty() || !surface) return;
    cairo_t* cr = cairo_create(surface);
    // Rounding outward covers fractional edges: x 10.6 with width 20 ends at 30.6, and the clip
    // runs from 10 to 31. Without the added pixel it would stop at 30.
    for (const Rect& r : damaged) cairo_rectangle(cr, std::floor(r.x), std::floor(r.y), std::ceil(r.width) + 1, std::ceil(r.height) + 1);
    cairo_clip(cr);
    // Drawn off screen and shown at once: no flicker.
    cairo_push_group(cr);
    paint_view(cr, layout, state, instrument);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    damaged.clear();
    XFlush(display);
}

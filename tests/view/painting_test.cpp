// The window drawn onto an image surface: its size, values drawn as the
// instrument holds them, and the scale read from the X resources.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>

#include "display_scale.h"
#include "view_painter.h"
#include "window_fixture.h"

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Each call draws on a fresh surface, which the caller owns through the smart pointer, so pictures
// from before and after a change can be held side by side.
Surface paint(const WindowFixture& window)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(window.layout.size.width),
                                               static_cast<int>(window.layout.size.height)),
                    cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    paint_view(cr, window.layout, window.state, window.instrument);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, as differ_in does.
    cairo_surface_flush(surface.get());
    return surface;
}

// Whether the two pictures differ inside r.
bool differ_in(cairo_surface_t* a, cairo_surface_t* b, const Rect& r)
{
    // One stride serves both pictures, so they must have the same size and format, as two paints
    // of one window do.
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    // A pixel of RGB24 takes four bytes, hence the factor 4 on x and width. The rectangle must lie
    // inside the surface, since nothing clips it here.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
        if (std::memcmp(pa + y * stride + static_cast<int>(r.x) * 4, pb + y * stride + static_cast<int>(r.x) * 4,
                        static_cast<size_t>(r.width) * 4) != 0)
            return true;
    return false;
}

TEST(Painting, AMovedValueChangesOnlyItsControl)
{
    WindowFixture window;
    const Surface before = paint(window);
    window.instrument.set_value(window.parameter("Cutoff"), 15000);
    const Surface after = paint(window);
    EXPECT_TRUE(differ_in(before.get(), after.get(), window.item("Cutoff").active));
    EXPECT_TRUE(differ_in(before.get(), after.get(), window.item("Cutoff").value_text));
    // Level sits in the same box as Cutoff, so this catches drawing that spills onto a neighbour.
    EXPECT_FALSE(differ_in(before.get(), after.get(), window.item("Level").rect));
    EXPECT_FALSE(differ_in(before.get(), after.get(), window.item("Pages").rect));
}

TEST(Painting, OnlyTheSelectedPageIsDrawn)
{
    WindowFixture window;
    const Surface first = paint(window);
    window.instrument.set_value(window.parameter("Pan"), 0.5);  // on the page not shown
    EXPECT_FALSE(differ_in(first.get(), paint(window).get(), window.item("Pages").rect));
    // Pan already holds 0.5 here, so only the page switch can account for the difference below.
    window.show(window.item("Pan"));
    EXPECT_TRUE(differ_in(first.get(), paint(window).get(), window.item("Pages").rect));
}

TEST(Painting, ValueTextsCarryTheDisplayAndTheUnit)
{
    WindowFixture window;
    window.instrument.set_value(window.parameter("Cutoff"), 440);
    EXPECT_EQ(value_text(window.instrument, window.parameter("Cutoff")), "440 Hz");
    EXPECT_EQ(value_text(window.instrument, window.parameter("Level")), "0.5");
    // The value to name is passed in: Mode itself still holds its initial 1.
    EXPECT_EQ(named_value_text(window.instrument, window.parameter("Mode"), 2), "2");
    EXPECT_EQ(value_text(window.instrument, window.parameter("polyphony")), "1 voices");
}

TEST(DisplayScale, ComesFromTheXftDpiResource)
{
    struct Case {
        const char* resources;
        double scale;
    };
    // The scale is the resource divided by 96, kept between 1 and 4: 144 gives 1.5, 48 would give
    // 0.5 and is raised to 1, 960 would give 10 and is cut to 4. A missing or non-numeric value
    // gives 1, and myXft.dpi must not match as a suffix.
    for (const Case& c : {Case{nullptr, 1.0}, Case{"", 1.0}, Case{"Xft.dpi:\t192\n", 2.0},
                          Case{"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
                          Case{"Xft.dpi:\t48\n", 1.0}, Case{"Xft.dpi:\t960\n", 4.0}, Case{"Xft.dpi:\tlarge\n", 1.0},
                          Case{"Xcursor.size: 24\nmyXft.dpi: 192\n", 1.0}}) {
        EXPECT_DOUBLE_EQ(scale_from_resources(c.resources), c.scale) << (c.resources ? c.resources : "null");
    }
}

}  // namespace

#pragma once

// Window coordinates: pixels from the window's top left corner, y down.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct Size {
    double width = 0, height = 0;
};

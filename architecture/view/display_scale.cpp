/*
 * Turns the font resolution in the X resource text into a window scale, scanning the text line by
 * line until a usable entry is found.
 */
#include "display_scale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

double scale_from_resources(const char* resources)
{
    static const char key[] = "Xft.dpi:";
    for (const char* line = resources; line && *line;) {
        if (std::strncmp(line, key, sizeof key - 1) == 0) {
            char* end = nullptr;
            const double dpi = std::strtod(line + sizeof key - 1, &end);
            // A dpi of 144 gives 1.5, while 72 gives 0.75 and is raised to 1; a rejected number
            // lets the scan go on to later lines.
            if (end != line + sizeof key - 1 && std::isfinite(dpi) && dpi > 0) return std::clamp(dpi / 96.0, 1.0, 4.0);
        }
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    return 1.0;
}

double display_scale()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1.0;
    // The text belongs to the display, so it is parsed before the connection is closed.
    const double scale = scale_from_resources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale;
}

#pragma once

// The scale of a window from the X resources' "Xft.dpi" (the text of
// XResourceManagerString): dpi / 96, limited to 1 .. 4; 1 without it.
double scale_from_resources(const char* resources);

// [main-thread] The scale of the screens of the display that DISPLAY
// names, read on a short connection of its own; 1 without a display.
double display_scale();

// CLAP 1.2 "gui": the extension's id and the window system's name, for
// hosts and plug-ins that ask whether the other side has a window.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_X11[] = "x11";

#ifdef __cplusplus
}
#endif

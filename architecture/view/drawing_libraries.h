#pragma once

// [any-thread] Keeps cairo and the libraries it loads (pixman among them)
// in the process once a module that draws has been loaded, even after the
// module is unloaded: pixman allocates its tables when it is loaded and
// never frees them, so a host that loads and unloads the module again and
// again (a plug-in scan) would lose that memory each time. Shares no data
// between instances; repeated calls change nothing.
void keep_drawing_libraries_loaded();

#pragma once

#include <X11/Xlib.h>

// Counts the X errors of one connection instead of letting Xlib's
// process-wide handler end the process: a hook of that connection alone
// (an extension's error hook), so the host's handler and every other
// connection stay as they are. Freed with the connection.
// [main-thread] on the connection's thread
class X11ErrorTrap {
public:
    // Installs the hook on display; null when it cannot be installed.
    static X11ErrorTrap* install(Display* display);
    // Errors since installed; XSync first to count those of requests sent.
    int errors() const { return count; }

    void count_error() { ++count; }

private:
    int count = 0;
};

#pragma once

// An X server of the test's own (Debian's Xvfb), started on a free display
// number and stopped with the object; DISPLAY names it meanwhile, so that
// what the test loads opens its windows there.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class VirtualDisplay {
public:
    // Empty name() when Xvfb cannot be started (not installed).
    VirtualDisplay()
    {
        const char* const paths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        const char* xvfb = nullptr;
        for (const char* path : paths)
            if (::access(path, X_OK) == 0) xvfb = path;
        int ready[2];
        if (!xvfb || ::pipe(ready) != 0) return;
        server = ::fork();
        if (server == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // Its messages would only clutter the test's output.
            if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
            ::execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it takes connections.
        char number[16] = {};
        const ssize_t got = server > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
        ::close(ready[0]);
        if (got <= 0 || number[0] < '0' || number[0] > '9') {
            stop();
            return;
        }
        display = ":" + std::to_string(std::atoi(number));
        const char* previous = ::getenv("DISPLAY");
        if (previous) previous_display = previous;
        had_display = previous != nullptr;
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~VirtualDisplay()
    {
        stop();
        if (display.empty()) return;
        if (had_display) ::setenv("DISPLAY", previous_display.c_str(), 1);
        else ::unsetenv("DISPLAY");
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return display; }

private:
    void stop()
    {
        if (server <= 0) return;
        ::kill(server, SIGTERM);
        int status = 0;
        ::waitpid(server, &status, 0);
        server = -1;
    }

    pid_t server = -1;
    std::string display;
    std::string previous_display;
    bool had_display = false;
};

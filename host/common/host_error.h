// A failure that ends the run: the message the user reads and the exit status.
#pragma once

#include <stdexcept>
#include <string>

enum ExitStatus : int {
    exit_ok = 0,
    exit_failure = 1,  // the module, a file or the render failed
    exit_usage = 2,    // the command line itself is wrong
};

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message, int status = exit_failure)
        : std::runtime_error(message), status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};

inline HostError usage_error(const std::string& message) { return HostError(message, exit_usage); }

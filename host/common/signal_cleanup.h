// Temporary files that no way out of the process may leave behind: every
// signal that ends it removes them, says why on standard error and ends the
// process by that same signal, so that a shell sees how it ended.
#pragma once

#include <signal.h>

#include <string>

// Installs the handlers; called once, before any temporary file exists.
void clean_up_on_fatal_signals();

// A child process leaves the files to its parent: its own crash must not
// remove them. Called first thing in every child.
void leave_cleanup_to_parent();

// Registers a path for removal; answers a slot for forget_temporary_file.
// Throws HostError when every slot is taken or the path is too long.
int remember_temporary_file(const std::string& path);
void forget_temporary_file(int slot);

// Holds back the signals sent from outside (Ctrl-C, a hang-up, ...) for
// its lifetime, so that a file created and remembered within it is never
// left between the two.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous_;
};

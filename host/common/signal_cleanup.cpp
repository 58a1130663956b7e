/*
 * Keeps a fixed table of temporary file paths and, when a fatal signal arrives, unlinks them,
 * prints the reason and lets the same signal end the process. Ordinary code fills and frees the
 * slots, while the handler only reads them. One table of signals drives the installing, the
 * message and the choice of signals held back. The handlers go in before the first path is
 * registered, and a forked child clears its own copy of the slots.
 */
#include "signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "host_error.h"

namespace {

constexpr int slots = 8;

// Written only outside the handler; a slot's path is complete before the
// slot is marked in use, so the handler never reads half a path.
struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};
Slot temporary[slots];

struct Ending {
    int signal;
    const char* name;
    const char* why;
    bool from_outside;  // sent by someone, rather than raised by a fault of the process
};

// Every signal whose default action ends the process.
const Ending endings[] = {
    {SIGHUP, "SIGHUP", "the terminal went away", true},
    {SIGINT, "SIGINT", "interrupted", true},
    {SIGQUIT, "SIGQUIT", "asked to quit", true},
    {SIGTERM, "SIGTERM", "asked to stop", true},
    {SIGPIPE, "SIGPIPE", "the output pipe was closed", true},
    {SIGALRM, "SIGALRM", "timed out", true},
    {SIGUSR1, "SIGUSR1", "ended by a signal", true},
    {SIGUSR2, "SIGUSR2", "ended by a signal", true},
    {SIGXCPU, "SIGXCPU", "out of processor time", true},
    {SIGXFSZ, "SIGXFSZ", "the file grew beyond its limit", true},
    {SIGVTALRM, "SIGVTALRM", "timed out", true},
    {SIGPROF, "SIGPROF", "timed out", true},
    {SIGSEGV, "SIGSEGV", "crashed", false},
    {SIGBUS, "SIGBUS", "crashed", false},
    {SIGILL, "SIGILL", "crashed", false},
    {SIGFPE, "SIGFPE", "crashed", false},
    {SIGABRT, "SIGABRT", "crashed", false},
    {SIGSYS, "SIGSYS", "crashed", false},
    {SIGTRAP, "SIGTRAP", "crashed", false},
};

void say(const char* text) { [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text)); }

// Runs inside the handler, so it allocates nothing and avoids stdio, whose state the interrupted
// code may have left half changed.
void end_by_signal(int number)
{
    bool removed = false;
    for (Slot& slot : temporary)
        if (slot.used) {
            ::unlink(slot.path);
            removed = true;
        }
    for (const Ending& ending : endings)
        if (ending.signal == number) {
            say("orvek-render: ");
            say(ending.why);
            say(" (");
            say(ending.name);
            say(removed ? "); nothing was written\n" : ")\n");
        }
    // SA_RESETHAND has restored the default action, and SA_NODEFER lets it
    // act at once.
    ::raise(number);
}

}  // namespace

void clean_up_on_fatal_signals()
{
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const Ending& ending : endings) ::sigaction(ending.signal, &action, nullptr);
}

void leave_cleanup_to_parent()
{
    for (Slot& slot : temporary) slot.used = 0;
    for (const Ending& ending : endings) ::signal(ending.signal, SIG_DFL);
}

int remember_temporary_file(const std::string& path)
{
    // The terminator needs a byte as well, so the longest path accepted has PATH_MAX - 1
    // characters.
    if (path.size() >= PATH_MAX) throw HostError("the temporary file's path is too long: " + path);
    for (int i = 0; i < slots; ++i) {
        Slot& slot = temporary[i];
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // Keeps the compiler from moving the flag's store ahead of the copy, which a handler on
        // this thread could otherwise observe.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return i;
    }
    throw HostError("too many output files at once");
}

void forget_temporary_file(int slot)
{
    if (slot >= 0 && slot < slots) temporary[slot].used = 0;
}

SignalsHeldBack::SignalsHeldBack()
{
    sigset_t held;
    sigemptyset(&held);
    // Fault signals stay unblocked, since POSIX leaves the result undefined when a blocked one
    // comes from the process's own fault.
    for (const Ending& ending : endings)
        if (ending.from_outside) sigaddset(&held, ending.signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the earlier mask, rather than unblocking the set, lets holds nest; a signal that
// arrived meanwhile is delivered once the outermost one ends.
SignalsHeldBack::~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

/*
 * Forks a child to run a piece of work and brings its text or its error back through a pipe. The
 * child sends a status byte and the text with send_all, then ends with _exit. The parent reads
 * with receive_all until the pipe closes, waits for the child, and turns a signal, an empty answer
 * or a nonzero status into a HostError.
 */
#include "contained_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_error.h"
#include "signal_cleanup.h"

namespace {

// The child's answer: a status byte (0 for the text of success, else the
// exit status of a HostError) followed by the text.
void send_all(int fd, const std::string& bytes)
{
    // write may take just part of the bytes, so done marks where the next call goes on.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) ::_exit(120);
        done += static_cast<size_t>(written);
    }
}

std::string receive_all(int fd)
{
    std::string in;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            in.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    return in;
}

}  // namespace

std::string signal_name(int number)
{
    static const struct {
        int number;
        const char* name;
    } names[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},
                 {SIGABRT, "SIGABRT"}, {SIGSYS, "SIGSYS"}, {SIGTRAP, "SIGTRAP"}, {SIGKILL, "SIGKILL"},
                 {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"},   {SIGPIPE, "SIGPIPE"}};
    for (const auto& entry : names)
        if (entry.number == number) return entry.name;
    return "signal " + std::to_string(number);
}

std::string run_contained(const std::function<std::string()>& work, const std::string& what,
                          const std::string& when)
{
    int channel[2];
    if (::pipe(channel) != 0) throw HostError(what + ": cannot start a process: " + std::strerror(errno));
    // The child flushes its streams before it ends, so text still buffered at the fork would be
    // printed by both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw HostError(what + ": cannot start a process: " + std::strerror(errno));
    if (child == 0) {
        leave_cleanup_to_parent();
        ::close(channel[0]);
        // A crash here is expected and reported by the parent: no core file.
        const struct rlimit no_core {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        std::string answer;
        try {
            answer = std::string(1, '\0') + work();
        } catch (const HostError& error) {
            answer = std::string(1, static_cast<char>(error.status())) + error.what();
        } catch (const std::exception& error) {
            answer = std::string(1, static_cast<char>(exit_failure)) + error.what();
        }
        send_all(channel[1], answer);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The read ends once no write end is open, which is why the parent has just closed its own.
    // Waiting before reading would hang on an answer larger than the pipe holds.
    const std::string answer = receive_all(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the answer, so a child killed after sending still counts as crashed.
    if (WIFSIGNALED(status)) throw HostError(what + " crashed " + when + " (" + signal_name(WTERMSIG(status)) + ")");
    // Even an empty text comes with its status byte, so no bytes at all means that the child ended
    // without answering.
    if (answer.empty())
        throw HostError(what + " ended the process " + when + " (exit status " +
                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    if (answer[0] != '\0') throw HostError(answer.substr(1), static_cast<unsigned char>(answer[0]));
    return answer.substr(1);
}

/*
 * Starts programs as child processes for the tests, and writes, reads and measures the files
 * involved. A run passes through start_program, which forks and sends the child's output to two
 * files in a fresh TempDir, and then finish_program, which waits and reads them back. Each started
 * pid must reach finish_program, because the child is reaped there. interrupt_host puts a watch
 * and a signal between the two steps. The remaining helpers stand alone, among them a FIFO reader
 * with its own thread.
 */
#include "host_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>
#include <smf.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include "temporary_folder.h"

namespace {

// A file that cannot be opened reads as an empty string, so a child that stopped before creating
// its output files simply shows no output.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

namespace {

// Output goes to files instead of pipes, so a talkative child cannot block on a full pipe while
// the parent merely waits. Setup failures show as exit status 125 for the folder, 126 for the
// redirections and 127 for the exec.
pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::string& folder, const std::string& out_path, const std::string& err_path)
{
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const struct rlimit no_core {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // Changing folder comes first, so relative output paths would resolve inside it. The child
        // leaves by _exit because exit would run the test process's static destructors in the
        // copy, and those remove temporary folders.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(125);
        const int null_in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null_in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(null_in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        for (const std::string& entry : environment) {
            const size_t equals = entry.find('=');
            ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        // execvp wants a null-terminated array of pointers; these borrow argv's strings, which
        // stay alive in the child's copy of memory.
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return child;
}

RunResult finish_program(pid_t child, const std::string& out_path, const std::string& err_path)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    RunResult result;
    // Exit status 3 stays 3, while an end by SIGTERM, signal 15, gives 143.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

std::vector<std::string> host_command(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{ORVEK_RENDER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// directory_iterator skips "." and "..", which would otherwise always match. A folder that cannot
// be opened gives an empty iteration, hence false.
bool holds_hidden_file(const std::string& folder)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind('.', 0) == 0) return true;
    return false;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& folder)
{
    // Must outlive finish_program, which reads both files before the folder is removed.
    TempDir capture;
    const std::string out_path = capture / "stdout", err_path = capture / "stderr";
    return finish_program(start_program(argv, environment, folder, out_path, err_path), out_path, err_path);
}

RunResult run_host(const std::vector<std::string>& arguments) { return run_program(host_command(arguments)); }

RunResult run_host_in(const std::string& folder, const std::vector<std::string>& arguments)
{
    return run_program(host_command(arguments), {}, folder);
}

RunResult interrupt_host(const std::vector<std::string>& arguments, const std::string& watched, int signal)
{
    TempDir capture;
    const std::string out_path = capture / "stdout", err_path = capture / "stderr";
    const pid_t child = start_program(host_command(arguments), {}, "", out_path, err_path);
    // Bounded, so that a host that never writes fails the test rather than hanging it.
    for (int tries = 0; tries < 20000 && !holds_hidden_file(watched); ++tries) {
        // Stops the watch early if the child has already ended. WNOWAIT leaves it unreaped, so the
        // pid cannot be reused before the kill and finish_program can still collect the status.
        // With WNOHANG, si_pid stays 0 while the child runs.
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0)
            break;
        ::usleep(1000);
    }
    ::kill(child, signal);
    return finish_program(child, out_path, err_path);
}

std::vector<unsigned char> read_fifo_during(const std::string& path, const std::function<void()>& run)
{
    // Opening for writing as well keeps a writer present, so reads never report end of file
    // between writers. Nonblocking reads let drain return once the FIFO is empty.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot open FIFO " + path);
    std::vector<unsigned char> bytes;
    std::atomic<bool> done{false};
    const auto drain = [&] {
        unsigned char buffer[65536];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    };
    std::thread reader([&] {
        while (!done) {
            // The 20 ms limit lets the loop notice done even when nothing arrives.
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) > 0) drain();
        }
        // Picks up what was written between the last poll and the setting of done. Only this
        // thread touches bytes until the join.
        drain();
    });
    run();
    done = true;
    reader.join();
    ::close(fd);
    return bytes;
}

TempDir::TempDir() : path_(make_temporary_folder("orvek-host-test")) {}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<unsigned char> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_midi_file(const std::string& path, const std::vector<MidiFileEvent>& events)
{
    smf_t* smf = smf_new();
    smf_track_t* track = smf_track_new();
    // The track must belong to a file before events are added by seconds, since the file's tempo
    // and resolution turn seconds into pulses.
    smf_add_track(smf, track);
    for (const MidiFileEvent& event : events)
        smf_track_add_event_seconds(track, smf_event_new_from_bytes(event.status, event.data1, event.data2),
                                    event.seconds);
    const int status = smf_save(smf, path.c_str());
    // Frees the track and its events too, and comes before the throw so that a failed save leaks
    // nothing.
    smf_delete(smf);
    if (status != 0) throw std::runtime_error("smf_save failed for " + path);
}

// The range must lie within samples. An empty range gives 0 instead of dividing by zero; samples 3
// and 4 give the root of 12.5, about 3.54.
double rms(const std::vector<float>& samples, long long from, long long to)
{
    double sum = 0.0;
    for (long long i = from; i < to; ++i) sum += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

long long first_above(const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return static_cast<long long>(i);
    return -1;
}

std::string listed_display(const std::string& listing, const std::string& name)
{
    // Characters special to a regex are escaped, so the brackets in "Ctrl Value IN (Ctrl 1)" match
    // themselves.
    std::string escaped;
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    // The name must follow the row number and two spaces, so "Q" does not match the row of "High
    // Pass Q". The display ends at the first space: "3  Gain  4.0 dB" gives "4.0".
    const std::regex row("(^|\n) *[0-9]+  " + escaped + " +([^ \n]+)");
    std::smatch match;
    return std::regex_search(listing, match, row) ? match[2].str() : "";
}

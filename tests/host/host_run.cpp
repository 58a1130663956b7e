#include "host_run.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>
#include <smf.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    TempDir capture;
    const std::string out_path = capture / "stdout", err_path = capture / "stderr";
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int null_in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null_in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(null_in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& entry : environment) {
            const size_t equals = entry.find('=');
            ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    RunResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

RunResult run_host(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{ORVEK_RENDER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv);
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvek-host-test.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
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
    smf_add_track(smf, track);
    for (const MidiFileEvent& event : events)
        smf_track_add_event_seconds(track, smf_event_new_from_bytes(event.status, event.data1, event.data2),
                                    event.seconds);
    const int status = smf_save(smf, path.c_str());
    smf_delete(smf);
    if (status != 0) throw std::runtime_error("smf_save failed for " + path);
}

Sound read_sound(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    Sound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.format = info.format;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sound.samples.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < static_cast<size_t>(info.channels); ++c)
            sound.samples[c][i] = interleaved[i * static_cast<size_t>(info.channels) + c];
    return sound;
}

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
    std::string escaped;
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    const std::regex row("(^|\n) *[0-9]+  " + escaped + " +([^ \n]+)");
    std::smatch match;
    return std::regex_search(listing, match, row) ? match[2].str() : "";
}

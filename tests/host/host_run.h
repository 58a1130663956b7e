// Running the built executables as a user would, and the files they read
// and write, for the host's tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "sound_file.h"

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs program with arguments, no standard input, extra "NAME=VALUE"
// environment entries, in folder (empty: this process's); waits for it. A
// program ended by a signal leaves no core file.
RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                      const std::string& folder = "");

// orvek-render with arguments.
RunResult run_host(const std::vector<std::string>& arguments);
RunResult run_host_in(const std::string& folder, const std::vector<std::string>& arguments);

// orvek-render with arguments, sent signal once a hidden (temporary) file
// has appeared in watched, that is once it is writing its output.
RunResult interrupt_host(const std::vector<std::string>& arguments, const std::string& watched, int signal);

// Runs run while reading everything written into the FIFO at path, and
// answers the bytes read. The FIFO is held open for reading throughout, so
// that a writer never waits for a reader.
std::vector<unsigned char> read_fifo_during(const std::string& path, const std::function<void()>& run);

// A fresh folder, removed with everything in it at the end of its scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::vector<unsigned char> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes);

// Writes a standard MIDI file with libsmf: each event is (seconds, status,
// data1, data2).
struct MidiFileEvent {
    double seconds;
    int status, data1, data2;
};
void write_midi_file(const std::string& path, const std::vector<MidiFileEvent>& events);

// RMS of one channel from frame `from` up to, not including, `to`.
double rms(const std::vector<float>& samples, long long from, long long to);
// Index of the first sample whose magnitude exceeds threshold, or -1.
long long first_above(const std::vector<float>& samples, float threshold);

// The display text of parameter `name` in the output of --list, or "" when
// the parameter is not listed.
std::string listed_display(const std::string& listing, const std::string& name);

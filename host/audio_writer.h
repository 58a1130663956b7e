// The rendered audio as a WAV or FLAC file through libsndfile, written under
// a temporary name and renamed into place only when the render is complete.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "atomic_file.h"
#include "options.h"

// The container the output's extension asks for, with the sample format;
// throws a usage HostError for an unknown extension or a pair the container
// cannot hold.
int sound_file_format(const std::string& path, SampleFormat format);

class AudioWriter {
public:
    // Throws HostError when the file cannot be created.
    AudioWriter(const std::string& path, SampleFormat format, int channels, int sample_rate);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    void write(const std::vector<const float*>& channels, int frames);
    // Completes the file and renames it into place.
    void commit();

private:
    AtomicFile file_;
    SNDFILE* sound_ = nullptr;
    int channels_;
    std::vector<float> interleaved_;
};

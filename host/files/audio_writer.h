// The rendered audio as a sound file through libsndfile, complete or not at
// all. In a file of integer samples a sample that is not finite is written
// as 0 and one beyond full scale is clipped; both are counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "output_file.h"
#include "sound_format.h"

class AudioWriter {
public:
    // Creates the file; throws HostError when it cannot be written.
    AudioWriter(const std::string& path, const SoundFormat& format, int channels, int sample_rate);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Starts the sound for its length in frames: a WAV too long for its
    // header's 32-bit sizes is written as RF64. Answers whether it was.
    bool begin(std::int64_t total_frames);
    void write(const std::vector<const float*>& channels, int frames);
    // Completes the file and puts it in place.
    void commit();

    const OutputFile& file() const { return file_; }
    const SoundFormat& format() const { return format_; }
    std::int64_t zeroed() const { return zeroed_; }
    std::int64_t clipped() const { return clipped_; }

private:
    OutputFile file_;
    SoundFormat format_;
    SNDFILE* sound_ = nullptr;
    int channels_;
    int sample_rate_;
    std::vector<float> interleaved_;
    std::int64_t zeroed_ = 0;
    std::int64_t clipped_ = 0;
};

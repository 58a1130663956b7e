// The kind of sound file to write: a container libsndfile writes and its
// sample format, from the output's extension and --format.
#pragma once

#include <optional>
#include <string>

enum class SampleFormat { pcm16, pcm24, pcm32, float32 };
enum class SoundContainer { wav, rf64, flac, aiff, ogg, caf };

struct SoundFormat {
    SoundContainer container = SoundContainer::wav;
    std::optional<SampleFormat> samples;  // none for Ogg Vorbis
    int sndfile_format = 0;               // SF_FORMAT_* container | encoding
    // Integer samples (and Vorbis) hold nothing beyond full scale.
    bool clips() const { return samples != SampleFormat::float32; }
    // "24-bit WAV", "float CAF", "Ogg Vorbis".
    std::string description() const;
    int bytes_per_sample() const;
    // The same samples in RF64, the WAV whose sizes pass 4 GiB.
    SoundFormat as_rf64() const;
};

// The container --format names, else the one of the extension, else WAV for
// standard output; the samples --format names, else 24-bit. Throws a usage
// HostError for an unknown type or a pair the container cannot hold.
SoundFormat choose_sound_format(const std::string& path, std::optional<SoundContainer> container,
                                std::optional<SampleFormat> samples);

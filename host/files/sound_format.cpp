/*
 * Decides which container and sample encoding an output gets and expresses the choice as
 * libsndfile's format number. choose_sound_format takes the container from the caller or else from
 * the file extension, fills in a sample format and refuses pairs that do not go together. The
 * SoundFormat it returns can then tell its sample size, describe itself for messages and turn into
 * its RF64 counterpart.
 */
#include "sound_format.h"

#include <sndfile.h>

#include "host_error.h"
#include "text.h"

namespace {

std::string lower_extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "takes.v2/out" has no extension, while
    // "takes.v2/out.WAV" gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Compares exactly, so the extension must already be in lower case. Several spellings share a
// container, and an unknown or empty one gives no value.
std::optional<SoundContainer> container_of_extension(const std::string& extension)
{
    static const struct {
        const char* extension;
        SoundContainer container;
    } known[] = {{"wav", SoundContainer::wav},  {"wave", SoundContainer::wav}, {"rf64", SoundContainer::rf64},
                 {"flac", SoundContainer::flac}, {"aif", SoundContainer::aiff}, {"aiff", SoundContainer::aiff},
                 {"aifc", SoundContainer::aiff}, {"ogg", SoundContainer::ogg},  {"oga", SoundContainer::ogg},
                 {"caf", SoundContainer::caf}};
    for (const auto& entry : known)
        if (extension == entry.extension) return entry.container;
    return std::nullopt;
}

const char* container_name(SoundContainer container)
{
    switch (container) {
    case SoundContainer::wav: return "WAV";
    case SoundContainer::rf64: return "RF64";
    case SoundContainer::flac: return "FLAC";
    case SoundContainer::aiff: return "AIFF";
    case SoundContainer::ogg: return "Ogg Vorbis";
    case SoundContainer::caf: return "CAF";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "WAV";
}

int sndfile_container(SoundContainer container)
{
    switch (container) {
    case SoundContainer::wav: return SF_FORMAT_WAV;
    case SoundContainer::rf64: return SF_FORMAT_RF64;
    case SoundContainer::flac: return SF_FORMAT_FLAC;
    case SoundContainer::aiff: return SF_FORMAT_AIFF;
    case SoundContainer::ogg: return SF_FORMAT_OGG;
    case SoundContainer::caf: return SF_FORMAT_CAF;
    }
    return SF_FORMAT_WAV;
}

int sndfile_encoding(SampleFormat samples)
{
    switch (samples) {
    case SampleFormat::pcm16: return SF_FORMAT_PCM_16;
    case SampleFormat::pcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::pcm32: return SF_FORMAT_PCM_32;
    case SampleFormat::float32: return SF_FORMAT_FLOAT;
    }
    return SF_FORMAT_PCM_24;
}

const char* samples_name(SampleFormat samples)
{
    switch (samples) {
    case SampleFormat::pcm16: return "16-bit";
    case SampleFormat::pcm24: return "24-bit";
    case SampleFormat::pcm32: return "32-bit";
    case SampleFormat::float32: return "float";
    }
    return "24-bit";
}

}  // namespace

int SoundFormat::bytes_per_sample() const
{
    // Without a sample format, as for Ogg Vorbis, this answers 4. That is no real size in a
    // compressed file, but AudioWriter::begin acts on the product only for WAV.
    switch (samples.value_or(SampleFormat::float32)) {
    case SampleFormat::pcm16: return 2;
    case SampleFormat::pcm24: return 3;
    case SampleFormat::pcm32: return 4;
    case SampleFormat::float32: return 4;
    }
    return 4;
}

SoundFormat SoundFormat::as_rf64() const
{
    SoundFormat wide = *this;
    wide.container = SoundContainer::rf64;
    // The submask keeps the encoding and drops the old container bits, so 16-bit WAV becomes
    // 16-bit RF64. The samples member is copied unchanged, and the sample size with it.
    wide.sndfile_format = SF_FORMAT_RF64 | (sndfile_format & SF_FORMAT_SUBMASK);
    return wide;
}

std::string SoundFormat::description() const
{
    // Gives "24-bit WAV", or just "Ogg Vorbis" when there is no sample format.
    return samples ? std::string(samples_name(*samples)) + " " + container_name(container) : container_name(container);
}

SoundFormat choose_sound_format(const std::string& path, std::optional<SoundContainer> container,
                                std::optional<SampleFormat> samples)
{
    const std::string output = "output " + quoted(path);
    SoundFormat format;
    // A container given by the caller wins over the extension: "take.wav" with FLAC given is
    // written as FLAC. The name "-" has no extension to go by and keeps the container SoundFormat
    // starts with.
    if (container) {
        format.container = *container;
    } else if (const auto by_extension = container_of_extension(lower_extension(path))) {
        format.container = *by_extension;
    } else if (path != "-") {
        throw usage_error(output + ": unknown file type, name it .wav or .flac (or .rf64, .aiff, .ogg, .caf), "
                          "or give one with --format");
    }
    // Leaves before the 24-bit default is applied, so samples stays empty.
    if (format.container == SoundContainer::ogg) {
        if (samples) throw usage_error(output + ": Ogg Vorbis has no sample format to choose");
        format.sndfile_format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        return format;
    }
    format.samples = samples.value_or(SampleFormat::pcm24);
    // The 24-bit default passes both FLAC tests, so these refusals concern only a format the
    // caller asked for.
    if (format.container == SoundContainer::flac && *format.samples == SampleFormat::float32)
        throw usage_error(output + ": FLAC holds 16- or 24-bit samples, not float");
    if (format.container == SoundContainer::flac && *format.samples == SampleFormat::pcm32)
        throw usage_error(output + ": FLAC holds 16- or 24-bit samples, not 32-bit");
    // Container and encoding occupy separate bits of libsndfile's format number, so they combine
    // with a plain or.
    format.sndfile_format = sndfile_container(format.container) | sndfile_encoding(*format.samples);
    return format;
}

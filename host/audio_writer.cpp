/*
 * Turns blocks of planar float samples into a WAV or FLAC file through libsndfile. The path's
 * extension picks the container, and libsndfile writes into the descriptor of an atomic file, so
 * the final name appears only on commit. Call write any number of times, then commit once; after
 * that the sound handle is gone and write must not be called. Destroying the writer without a
 * commit discards the output.
 */
#include "audio_writer.h"

#include <algorithm>
#include <cctype>

#include "host_error.h"
#include "text.h"

namespace {

std::string lower_extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot in a folder name is no extension: "/takes.wav/one" has its last dot before its last
    // slash and gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

int sound_file_format(const std::string& path, SampleFormat format)
{
    const std::string extension = lower_extension(path);
    int container;
    if (extension == "wav")
        container = SF_FORMAT_WAV;
    else if (extension == "flac")
        container = SF_FORMAT_FLAC;
    else
        throw usage_error("output " + quoted(path) + ": unknown file type, name it .wav or .flac");

    if (format == SampleFormat::float32 && container == SF_FORMAT_FLAC)
        throw usage_error("output " + quoted(path) + ": FLAC holds 16- or 24-bit samples, not float");
    switch (format) {
    case SampleFormat::pcm16: return container | SF_FORMAT_PCM_16;
    case SampleFormat::pcm24: return container | SF_FORMAT_PCM_24;
    case SampleFormat::float32: return container | SF_FORMAT_FLOAT;
    }
    // Reached only by a value that matches no case above; it is written as 24-bit.
    return container | SF_FORMAT_PCM_24;
}

AudioWriter::AudioWriter(const std::string& path, SampleFormat format, int channels, int sample_rate)
    : file_(path, "output"), channels_(channels)
{
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    // The temporary file already exists here; if this throws, file_'s destructor removes it.
    info.format = sound_file_format(path, format);
    if (!sf_format_check(&info))
        throw HostError("output " + quoted(path) + ": libsndfile cannot write " + std::to_string(channels) +
                        " channels in this format");
    // SF_FALSE leaves the descriptor open when the sound is closed, since file_ still needs it to
    // commit.
    sound_ = sf_open_fd(file_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!sound_) throw HostError("cannot write output " + quoted(path) + ": " + sf_strerror(nullptr));
    // Saturate rather than wrap a sample beyond full scale in integer formats.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter()
{
    if (sound_) sf_close(sound_);
}

void AudioWriter::write(const std::vector<const float*>& channels, int frames)
{
    const auto count = static_cast<size_t>(frames);
    interleaved_.resize(count * static_cast<size_t>(channels_));
    // Frame by frame, channels adjacent: with two channels, frame 3 of channel 1 lands at index 3
    // * 2 + 1 = 7.
    for (size_t frame = 0; frame < count; ++frame)
        for (size_t c = 0; c < static_cast<size_t>(channels_); ++c)
            interleaved_[frame * static_cast<size_t>(channels_) + c] = channels[c][frame];
    if (sf_writef_float(sound_, interleaved_.data(), frames) != frames)
        throw HostError("cannot write output " + quoted(file_.final_path()) + ": " + sf_strerror(sound_));
}

void AudioWriter::commit()
{
    // Closing comes before the rename because libsndfile completes the header and its buffered
    // data here. The handle is cleared before the status is checked, so the destructor cannot
    // close it twice if this throws.
    const int status = sf_close(sound_);
    sound_ = nullptr;
    if (status != 0)
        throw HostError("cannot write output " + quoted(file_.final_path()) + ": " + sf_error_number(status));
    file_.commit();
}

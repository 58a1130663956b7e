/*
 * Interleaves blocks of per-channel float samples and passes them to libsndfile, which encodes
 * them into the temporary file behind an OutputFile. The constructor checks the format, begin
 * opens the sound once the length is known, write may then run for block after block, and commit
 * closes the sound before the file is moved into place. Without commit, the destructors leave no
 * output.
 */
#include "audio_writer.h"

#include <cmath>

#include "host_error.h"
#include "text.h"

AudioWriter::AudioWriter(const std::string& path, const SoundFormat& format, int channels, int sample_rate)
    : file_(path, "output"), format_(format), channels_(channels), sample_rate_(sample_rate)
{
    // file_ already exists here; when the check throws, its destructor removes the temporary file.
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = format.sndfile_format;
    if (!sf_format_check(&info))
        throw HostError("output " + quoted(path) + ": libsndfile cannot write " + std::to_string(channels) +
                        " channels at " + std::to_string(sample_rate) + " Hz as " + format.description());
}

bool AudioWriter::begin(std::int64_t total_frames)
{
    // Room for the header and libsndfile's chunks beside the samples.
    constexpr std::int64_t wav_limit = 0xFFFFFFFFLL - (1 << 20);
    // Stereo 24-bit takes 2 * 3 = 6 bytes a frame, so a WAV is widened from 715,653,120 frames on,
    // a little over four hours at 48000 Hz.
    const std::int64_t bytes = total_frames * channels_ * format_.bytes_per_sample();
    const bool widened = format_.container == SoundContainer::wav && bytes > wav_limit;
    if (widened) format_ = format_.as_rf64();
    SF_INFO info{};
    info.samplerate = sample_rate_;
    info.channels = channels_;
    info.format = format_.sndfile_format;
    sound_ = sf_open_fd(file_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!sound_) throw HostError("cannot write output " + quoted(file_.path()) + ": " + sf_strerror(nullptr));
    // Saturate rather than wrap a sample beyond full scale in integer formats.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return widened;
}

AudioWriter::~AudioWriter()
{
    // SF_FALSE in begin left the descriptor with file_, which closes it after this.
    if (sound_) sf_close(sound_);
}

void AudioWriter::write(const std::vector<const float*>& channels, int frames)
{
    const auto count = static_cast<size_t>(frames);
    const auto width = static_cast<size_t>(channels_);
    const bool clips = format_.clips();
    interleaved_.resize(count * width);
    for (size_t frame = 0; frame < count; ++frame)
        for (size_t c = 0; c < width; ++c) {
            float x = channels[c][frame];
            if (clips) {
                if (!std::isfinite(x)) {
                    x = 0.0f;
                    ++zeroed_;
                } else if (std::fabs(x) > 1.0f) {
                    // Counted but left as it is: libsndfile does the clipping. Exactly 1.0 or -1.0
                    // is not counted.
                    ++clipped_;
                }
            }
            interleaved_[frame * width + c] = x;
        }
    if (sf_writef_float(sound_, interleaved_.data(), frames) != frames)
        throw HostError("cannot write output " + quoted(file_.path()) + ": " + sf_strerror(sound_));
}

void AudioWriter::commit()
{
    const int status = sf_close(sound_);
    // Cleared before the status is tested, so that the destructor does not close the sound a
    // second time when this throws.
    sound_ = nullptr;
    if (status != 0) throw HostError("cannot write output " + quoted(file_.path()) + ": " + sf_error_number(status));
    file_.commit();
}

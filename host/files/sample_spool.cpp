/*
 * Stores blocks of samples as raw interleaved floats in a temporary file and gives them back split
 * by channel. Writing and reading share one descriptor and so one file position: write the whole
 * render, call rewind, then read until it answers 0. The scratch buffer is shared too, and each
 * call overwrites it.
 */
#include "sample_spool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_error.h"

SampleSpool::SampleSpool(int channels) : channels_(channels)
{
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/orvek-render-spool.XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw HostError("cannot make a temporary file for --normalize: " + std::string(std::strerror(errno)));
    // Unnamed from the start: nothing to remove however the process ends.
    ::unlink(pattern.c_str());
}

SampleSpool::~SampleSpool()
{
    if (fd_ >= 0) ::close(fd_);
}

void SampleSpool::write(const std::vector<const float*>& channels, int frames)
{
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(static_cast<size_t>(frames) * width);
    for (size_t frame = 0; frame < static_cast<size_t>(frames); ++frame)
        for (size_t c = 0; c < width; ++c) interleaved_[frame * width + c] = channels[c][frame];
    const auto* bytes = reinterpret_cast<const char*>(interleaved_.data());
    // Counted in bytes, as write may take only part of a block, even part of a sample.
    size_t left = interleaved_.size() * sizeof(float);
    while (left > 0) {
        const ssize_t written = ::write(fd_, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0)
            throw HostError("cannot keep the render for --normalize: " + std::string(std::strerror(errno)));
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

void SampleSpool::rewind()
{
    // After writing, the position is at the end, where read would find nothing. A further rewind
    // allows another pass.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw HostError("cannot read back the render for --normalize: " + std::string(std::strerror(errno)));
}

int SampleSpool::read(std::vector<std::vector<float>>& channels, int frames)
{
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(static_cast<size_t>(frames) * width);
    auto* bytes = reinterpret_cast<char*>(interleaved_.data());
    const size_t wanted = interleaved_.size() * sizeof(float);
    size_t got = 0;
    // A single read may return less than asked before the end, so only a count of 0 ends the loop
    // early.
    while (got < wanted) {
        const ssize_t now = ::read(fd_, bytes + got, wanted - got);
        if (now < 0 && errno == EINTR) continue;
        if (now < 0)
            throw HostError("cannot read back the render for --normalize: " + std::string(std::strerror(errno)));
        if (now == 0) break;
        got += static_cast<size_t>(now);
    }
    // In stereo a frame takes 4 * 2 = 8 bytes, so 1600 bytes left give 200 frames even when 512
    // were asked.
    const size_t whole = got / (sizeof(float) * width);
    channels.resize(width);
    for (size_t c = 0; c < width; ++c) {
        // The buffers take the size of what was read, so the last block comes out shorter and the
        // end gives empty ones.
        channels[c].resize(whole);
        for (size_t frame = 0; frame < whole; ++frame) channels[c][frame] = interleaved_[frame * width + c];
    }
    return static_cast<int>(whole);
}

// Renders one note of the generator alone, without the plug-in layer, into a
// 2-channel WAV file: usage render_generator_demo [out.wav]
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "mydsp.h"

namespace {

constexpr int sample_rate = 48000;
// Also the length of the channel buffers, so no compute call may ask for more frames than this.
constexpr int block_frames = 256;
constexpr double gate_seconds = 0.5;
constexpr double total_seconds = 2.0;

// Closes the file on the early error returns, where the result of sf_close is dropped; the success
// path closes it by hand to check that result.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "demo.wav";

    std::unique_ptr<mydsp> generator(new mydsp());
    generator->init(sample_rate);

    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path, SFM_WRITE, &info));
    // With no handle yet, sf_strerror takes a null pointer and reports the error of the failed
    // open.
    if (!file) {
        std::fprintf(stderr, "render_generator_demo: cannot open \"%s\" for writing: %s\n", path,
                     sf_strerror(nullptr));
        return 1;
    }
    // Saturate rather than wrap should a sample ever reach full scale.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    const long gate_frames = std::lround(gate_seconds * sample_rate);
    const long total_frames = std::lround(total_seconds * sample_rate);
    std::vector<float> left(block_frames), right(block_frames), interleaved(2 * block_frames);
    float* outputs[2] = {left.data(), right.data()};
    float peak[2] = {0.0f, 0.0f};

    // The gate spans 24000 frames: 93 blocks of 256, then one of 192. The remaining 72000 are 281
    // full blocks and one of 64.
    for (long done = 0; done < total_frames;) {
        // Blocks end at the note-off so the gate changes exactly there.
        const long block_end = done < gate_frames ? std::min<long>(done + block_frames, gate_frames)
                                                  : std::min<long>(done + block_frames, total_frames);
        const int frames = static_cast<int>(block_end - done);
        generator->gate = done < gate_frames ? 1.0f : 0.0f;
        // No input buffers are passed and outputs holds two pointers, so this call suits only a
        // generator that reads no input and writes at most two channels.
        generator->compute(frames, nullptr, outputs);
        for (int i = 0; i < frames; ++i) {
            interleaved[static_cast<size_t>(2 * i)] = left[static_cast<size_t>(i)];
            interleaved[static_cast<size_t>(2 * i + 1)] = right[static_cast<size_t>(i)];
            // Peaks come from the float samples before the file's clipping, so they can exceed 1.0
            // and print as positive dBFS.
            peak[0] = std::max(peak[0], std::fabs(left[static_cast<size_t>(i)]));
            peak[1] = std::max(peak[1], std::fabs(right[static_cast<size_t>(i)]));
        }
        // Counts frames, not samples: 192 frames consume 384 interleaved floats.
        if (sf_writef_float(file.get(), interleaved.data(), frames) != frames) {
            std::fprintf(stderr, "render_generator_demo: writing \"%s\" failed: %s\n", path,
                         sf_strerror(file.get()));
            return 1;
        }
        done = block_end;
    }

    // release() gives up ownership first, so the deleter cannot close the handle a second time.
    if (sf_close(file.release()) != 0) {
        std::fprintf(stderr, "render_generator_demo: closing \"%s\" failed\n", path);
        return 1;
    }
    std::printf("wrote %s: %ld frames at %d Hz, 2 channels\n", path, total_frames, sample_rate);
    // A peak of 0.5 prints as -6.02 dBFS; a silent channel gives log10(0), which is minus
    // infinity.
    std::printf("peak left %.6f (%.2f dBFS), right %.6f (%.2f dBFS)\n", static_cast<double>(peak[0]),
                20.0 * std::log10(static_cast<double>(peak[0])), static_cast<double>(peak[1]),
                20.0 * std::log10(static_cast<double>(peak[1])));
    return 0;
}

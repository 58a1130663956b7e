// The raw render kept aside in an unnamed temporary file, so that a level
// taken from the whole of it (--normalize) can be applied before anything
// is written, however long the render.
#pragma once

#include <cstdint>
#include <vector>

class SampleSpool {
public:
    // Throws HostError when no temporary file can be made.
    explicit SampleSpool(int channels);
    ~SampleSpool();
    SampleSpool(const SampleSpool&) = delete;
    SampleSpool& operator=(const SampleSpool&) = delete;

    void write(const std::vector<const float*>& channels, int frames);
    // Back to the first frame, for reading.
    void rewind();
    // Up to frames frames into one buffer per channel; answers how many were
    // read, 0 at the end.
    int read(std::vector<std::vector<float>>& channels, int frames);

private:
    int fd_ = -1;
    int channels_;
    std::vector<float> interleaved_;
};

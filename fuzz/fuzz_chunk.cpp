// setChunk with any bytes and any size, before or after processing starts,
// then blocks (with notes sounding, when the plug-in has voices), the stored
// program and every query.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_tuning_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t setup = in.byte();
    const int frames = 1 + 4 * in.byte();  // 1 .. 1021
    const std::vector<unsigned char> chunk = in.rest();

    fuzz::Host host;
    const bool before_start = setup & 0x08;
    if (before_start) host.set_chunk(chunk);
    host.resume(fuzz::sample_rates[setup & 7], fuzz::max_block);
    if (host.has_voices()) fuzz::play_chord(host);
    host.render(frames);
    if (!before_start) host.set_chunk(chunk);
    for (int block = 0; block < 3; ++block) host.render(frames);
    host.query_all();

    const size_t expected = 4 * static_cast<size_t>(host.port_count() + (host.has_voices() ? 2 : 0));
    const std::vector<unsigned char> stored = host.chunk();
    if (stored.size() != expected)
        fuzz::fault("getChunk gave %zu bytes, not %zu", stored.size(), expected);

    // The stored program, and the chunk read back, restore without harm.
    host.dispatch(effSetProgram, 0, 0);
    host.render(frames);
    host.set_chunk(stored);
    if (setup & 0x10) host.suspend();
    host.render(frames);
    host.query_all();
    return 0;
}

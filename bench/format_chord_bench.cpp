// A held note and an eight-note chord through every format of the
// polyphonic edition (the VST module, the LV2 bundle through lilv, the CLAP
// file), loaded as a workstation loads each, side by side in one run: the
// CPU time per frame of each, and the share of one core the LV2 instance
// takes at 48 kHz.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "format_player.h"

namespace {

constexpr int rate = 48000;
constexpr long frames_per_run = 10L * rate;

double thread_cpu_ns()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

const PluginFiles poly_edition{"Morvandel_42qx_Poly", POLY_EDITION_PATH, POLY_LV2_BUNDLE_DIR,
                               "urn:orvek:Morvandel_42qx_Poly", POLY_CLAP_PATH, {{"polyphony", 8.0f}}};

void format_chord(benchmark::State& state, int notes, int block)
{
    const std::vector<PluginFormat> formats = available_formats(poly_edition);
    std::vector<std::unique_ptr<FormatPlayer>> players;
    for (PluginFormat format : formats) players.push_back(make_player(poly_edition, format, block));
#if defined(__SSE__)
    // Every format's processing sets it on this thread; the host's own work
    // meets the same mode.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    const std::vector<float*> no_inputs, outputs = {left.data(), right.data()};
    std::vector<PhraseEvent> chord;
    for (int k = 0; k < notes; ++k) chord.push_back({0, {0x90, static_cast<unsigned char>(48 + 5 * k), 100}});
    // A second first, untimed: the onsets.
    for (auto& player : players) {
        player->block(block, chord, no_inputs, outputs);
        for (long frame = block; frame < rate; frame += block) player->block(block, {}, no_inputs, outputs);
    }
    const std::vector<PhraseEvent> none;
    const long segment = std::max(1, 8192 / block) * static_cast<long>(block);
    std::vector<double> ns(players.size(), 0.0);
    for (auto _ : state)
        for (long start = 0; start < frames_per_run; start += segment)
            for (size_t p = 0; p < players.size(); ++p) {
                const double begin = thread_cpu_ns();
                for (long frame = 0; frame < segment; frame += block) players[p]->block(block, none, no_inputs, outputs);
                ns[p] += thread_cpu_ns() - begin;
                benchmark::DoNotOptimize(left.data());
            }
    const double frames = static_cast<double>((frames_per_run + segment - 1) / segment * segment) *
                          static_cast<double>(state.iterations());
    const char* const keys[] = {"vst", "lv2", "clap"};
    for (size_t p = 0; p < players.size(); ++p) {
        const std::string key = keys[static_cast<int>(formats[p])];
        state.counters[key + "_ns_per_frame"] = ns[p] / frames;
        if (p > 0) state.counters[key + "_to_vst"] = ns[p] / ns[0];
        if (formats[p] == PluginFormat::lv2) state.counters["lv2_percent_of_a_core_at_48k"] = ns[p] / frames * rate * 1e-7;
    }
}

const bool registered = [] {
    for (int notes : {1, 8})
        for (int block : {64, 256, 1024})
            benchmark::RegisterBenchmark(
                ("format_chord/" + std::to_string(notes) + "/" + std::to_string(block)).c_str(), format_chord, notes,
                block)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

// The generator's compute side by side with the straightforward evaluation of
// its chain (reference_generator), in three scenarios at six block sizes; the
// cost of each of compute's passes; the whole module through processReplacing
// side by side with compute alone; the polyphonic edition holding one to
// eight notes (and one note after a released chord) side by side with the
// mono module holding one; the worst block after a resume; and the memory
// of one instance. Each iteration renders 10 s at 48 kHz through both sides,
// alternating between them, and the counters give each side's ns per frame
// and instances per core (seconds of audio per CPU second: how many
// instances at 48 kHz one core keeps up with). bench/summarise.py turns a
// JSON run into the table of figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "mydsp.h"
#include "passes.h"
#include "control_cells.h"
#include "reference_generator.h"
#include "test_host.h"
#include "engine.h"
#include "wrapper.h"

namespace {

constexpr int rate = 48000;
constexpr long frames_per_run = 10L * rate;
constexpr int block_sizes[] = {1, 4, 16, 64, 256, 1024};

// As block processing does on the audio thread.
void flush_denormals()
{
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
}

enum class Scenario { held_note, pattern, automation };

const char* scenario_name(Scenario s)
{
    switch (s) {
    case Scenario::held_note: return "held_note";
    case Scenario::pattern: return "pattern";
    case Scenario::automation: return "automation";
    }
    return "";
}

// The controls of block number `block`, which starts at frame `first_frame`.
void scenario_controls(Scenario s, long block, long first_frame, float* controls)
{
    switch (s) {
    case Scenario::held_note: reference_scenario::held_note(controls); break;
    case Scenario::pattern: reference_scenario::pattern(rate, first_frame, controls); break;
    case Scenario::automation: reference_scenario::automation(block, controls); break;
    }
}

// CPU time of the calling thread, in ns: time spent descheduled does not count.
double thread_cpu_ns()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// One side of a comparison: renders one block of n frames with the block's
// control values.
using Render = std::function<void(int n, const float* controls, float* left, float* right)>;

// Renders the scenario's 10 s through every side, switching sides every 8192
// frames or so, so that all meet the same load on the machine; adds each
// side's CPU time to ns. Every side is given the same controls.
template <size_t Sides>
void render_side_by_side(Scenario scenario, int block, const Render (&sides)[Sides], double (&ns)[Sides])
{
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    const long segment = std::max(1, 8192 / block) * static_cast<long>(block);
    // The segment's controls, block by block, drawn before the clock runs.
    std::vector<std::array<float, reference_generator::control_count>> controls(
        static_cast<size_t>(segment / block));
    std::array<float, reference_generator::control_count> last;
    std::copy(std::begin(reference_generator::initial_values), std::end(reference_generator::initial_values),
              last.begin());
    for (long start = 0; start < frames_per_run; start += segment) {
        const long end = std::min(start + segment, frames_per_run);
        size_t blocks = 0;
        for (long first = start; first < end; first += block, ++blocks) {
            scenario_controls(scenario, first / block, first, last.data());
            controls[blocks] = last;
        }
        for (size_t side = 0; side < Sides; ++side) {
            const double begin = thread_cpu_ns();
            for (size_t b = 0; b < blocks; ++b) sides[side](block, controls[b].data(), left.data(), right.data());
            ns[side] += thread_cpu_ns() - begin;
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
            benchmark::ClobberMemory();
        }
    }
}

void report(benchmark::State& state, int block, const char* const (&names)[2], const double (&ns)[2])
{
    // Whole blocks: the last one may reach past the 10 s.
    const long blocks = (frames_per_run + block - 1) / block;
    const double frames = static_cast<double>(blocks * block) * static_cast<double>(state.iterations());
    for (int side = 0; side < 2; ++side) {
        state.counters[std::string(names[side]) + "_ns_per_frame"] = ns[side] / frames;
        state.counters[std::string(names[side]) + "_instances_per_core"] = frames / rate / (ns[side] * 1e-9);
    }
}

Render compute_side(mydsp& g, const ControlCells& cells)
{
    return [&g, &cells](int n, const float* controls, float* left, float* right) {
        cells.set(controls);
        float* outputs[2] = {left, right};
        g.compute(n, nullptr, outputs);
    };
}

// The straightforward evaluation and compute, both from init, side by side.
void scenario_benchmark(benchmark::State& state, Scenario scenario, int block)
{
    flush_denormals();
    std::unique_ptr<reference_generator> reference(new reference_generator());
    std::unique_ptr<mydsp> optimised(new mydsp());
    const ControlCells cells(*optimised);
    const Render sides[2] = {
        [&reference](int n, const float* controls, float* left, float* right) {
            std::copy(controls, controls + reference_generator::control_count, reference->controls);
            reference->compute(n, left, right);
        },
        compute_side(*optimised, cells)};
    double ns[2] = {0.0, 0.0};
    for (auto _ : state) {
        reference->init(rate);
        optimised->init(rate);
        render_side_by_side(scenario, block, sides, ns);
    }
    report(state, block, {"straightforward", "compute"}, ns);
    state.counters["speedup"] = ns[0] / ns[1];
}

// ---------------------------------------------------------------- the passes

// compute's chain run through its first one, two, three and all four passes,
// side by side: a pass depends only on the ones before it, so its cost is
// the difference between the chain with it and the chain without.
void passes_benchmark(benchmark::State& state, Scenario scenario, int block)
{
    using passes::through;
    flush_denormals();
    std::unique_ptr<mydsp> generators[4];
    std::unique_ptr<ControlCells> cells[4];
    for (int k = 0; k < 4; ++k) {
        generators[k].reset(new mydsp());
        cells[k].reset(new ControlCells(*generators[k]));
    }
    const auto side = [&](int k, auto render) -> Render {
        return [&, k, render](int n, const float* controls, float* left, float* right) {
            cells[k]->set(controls);
            render(*generators[k], n, left, right);
        };
    };
    const Render sides[4] = {
        side(0, [](mydsp& g, int n, float* l, float* r) { passes::render<through::controls>(g, n, l, r); }),
        side(1, [](mydsp& g, int n, float* l, float* r) { passes::render<through::tone>(g, n, l, r); }),
        side(2, [](mydsp& g, int n, float* l, float* r) { passes::render<through::saturation>(g, n, l, r); }),
        side(3, [](mydsp& g, int n, float* l, float* r) { passes::render(g, n, l, r); })};
    double ns[4] = {0.0, 0.0, 0.0, 0.0};
    for (auto _ : state) {
        for (auto& g : generators) g->init(rate);
        render_side_by_side(scenario, block, sides, ns);
    }
    const long blocks = (frames_per_run + block - 1) / block;
    const double frames = static_cast<double>(blocks * block) * static_cast<double>(state.iterations());
    const char* const names[4] = {"controls", "tone", "saturation", "equaliser_compressor"};
    for (int k = 0; k < 4; ++k)
        state.counters[std::string(names[k]) + "_ns_per_frame"] = (ns[k] - (k > 0 ? ns[k - 1] : 0.0)) / frames;
    state.counters["all_ns_per_frame"] = ns[3] / frames;
}

// ---------------------------------------------------------------- the module

VstInt32 parameter_index(AEffect* effect, const char* name)
{
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        char text[64] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, text, 0.0f);
        if (std::strcmp(text, name) == 0) return i;
    }
    return -1;
}

// The held note through the host's processing call (parameters, block
// processing, compute) side by side with compute alone: the shell's overhead.
void shell_benchmark(benchmark::State& state, int block)
{
    const TestHost::Entry entry = TestHost::entry(ORVEK_MODULE_PATH);
    AEffect* effect = entry ? entry(host_at_rate<rate>) : nullptr;
    const VstInt32 gate = effect ? parameter_index(effect, "gate") : -1;
    if (gate < 0) {
        state.SkipWithError("cannot load " ORVEK_MODULE_PATH);
        return;
    }
    effect->setParameter(effect, gate, 1.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    flush_denormals();
    std::unique_ptr<mydsp> alone(new mydsp());
    const ControlCells cells(*alone);
    const Render sides[2] = {
        [effect](int n, const float*, float* left, float* right) {
            float* outputs[2] = {left, right};
            effect->processReplacing(effect, nullptr, outputs, n);
        },
        compute_side(*alone, cells)};
    double ns[2] = {0.0, 0.0};
    for (auto _ : state) {
        // Resuming re-initialises the module's generator; its first block
        // pushes the gate.
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        alone->init(rate);
        render_side_by_side(Scenario::held_note, block, sides, ns);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    report(state, block, {"processReplacing", "compute"}, ns);
    state.counters["shell_overhead_percent"] = (ns[0] / ns[1] - 1.0) * 100.0;
}

// The polyphonic edition with eight voices (polyphony 8) and the mono
// module, both resumed, through processReplacing.
struct PolyAndMono {
    TestHost poly{POLY_EDITION_PATH, host_at_rate<rate>};
    TestHost mono{ORVEK_MODULE_PATH, host_at_rate<rate>};
    std::vector<float> left, right;

    bool loaded()
    {
        const VstInt32 polyphony = poly.effect ? parameter_index(poly.effect, "polyphony") : -1;
        const VstInt32 gate = mono.effect ? parameter_index(mono.effect, "gate") : -1;
        if (polyphony < 0 || gate < 0 || !poly.type_in(polyphony, "8")) return false;
        mono.set(gate, 1.0f);
        return true;
    }
    void resume()
    {
        for (TestHost* host : {&poly, &mono}) {
            host->suspend();
            host->resume(static_cast<float>(rate));
        }
        poly.render(left, right, 1);  // the new polyphony in effect, every voice free
    }
    // `notes` notes from 48 up by fourths, on (0x90) or off (0x80).
    void chord(int notes, unsigned char status)
    {
        VstEventList events;
        for (int k = 0; k < notes; ++k) events.midi(status, static_cast<unsigned char>(48 + 5 * k), 100);
        poly.send(events);
    }
    void play(TestHost& host, double seconds, int block)
    {
        for (long frame = 0; frame < static_cast<long>(seconds * rate); frame += block) host.render(left, right, block);
    }
};

Render processing_side(TestHost& host)
{
    return [&host](int n, const float*, float* left, float* right) {
        float* outputs[2] = {left, right};
        host.effect->processReplacing(host.effect, nullptr, outputs, n);
    };
}

// The polyphonic edition holding `notes` notes, side by side with the mono
// module holding one, timed from their second second on. With `after_chord`
// above 0, an 8-note chord held for 0.5 s was released that many seconds
// before the notes: the voices at rest have played.
void poly_benchmark(benchmark::State& state, int notes, double after_chord, int block)
{
    PolyAndMono both;
    if (!both.loaded()) {
        state.SkipWithError("cannot load " POLY_EDITION_PATH " and " ORVEK_MODULE_PATH);
        return;
    }
    flush_denormals();
    const Render sides[2] = {processing_side(both.poly), processing_side(both.mono)};
    double ns[2] = {0.0, 0.0};
    for (auto _ : state) {
        both.resume();
        if (after_chord > 0.0) {
            both.chord(8, 0x90);
            both.play(both.poly, 0.5, block);
            both.chord(8, 0x80);
            both.play(both.poly, after_chord, block);
        }
        both.chord(notes, 0x90);
        // A second first, untimed, as a host plays on: the onsets and the
        // free voices' first smoothing.
        for (TestHost* host : {&both.poly, &both.mono}) both.play(*host, 1.0, block);
        render_side_by_side(Scenario::held_note, block, sides, ns);
    }
    report(state, block, {"poly", "mono"}, ns);
    state.counters["poly_over_mono"] = ns[0] / ns[1];
}

// CPU time of every block of `seconds` of the polyphonic edition, in ns.
std::vector<double> block_times(PolyAndMono& both, double seconds, int block)
{
    std::vector<double> times;
    for (long frame = 0; frame < static_cast<long>(seconds * rate); frame += block) {
        const double begin = thread_cpu_ns();
        both.poly.render(both.left, both.right, block);
        times.push_back(thread_cpu_ns() - begin);
    }
    return times;
}

// The worst block of the first second after a resume (eight silent voices
// settling from their cleared state), against the median block of eight
// held notes (the median over the iterations).
void resume_benchmark(benchmark::State& state, int block)
{
    PolyAndMono both;
    if (!both.loaded()) {
        state.SkipWithError("cannot load " POLY_EDITION_PATH);
        return;
    }
    flush_denormals();
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    // Each block of the first second at its least over the iterations: a
    // block the machine interrupted (a virtual machine's host counts its own
    // pauses as the thread's time) would otherwise decide the maximum, and
    // every iteration renders the same blocks.
    std::vector<double> first_second, held;
    for (auto _ : state) {
        both.resume();
        const std::vector<double> times = block_times(both, 1.0, block);
        if (first_second.empty()) first_second = times;
        for (size_t b = 0; b < times.size(); ++b) first_second[b] = std::min(first_second[b], times[b]);
        both.chord(8, 0x90);
        both.play(both.poly, 1.0, block);
        held.push_back(median(block_times(both, 1.0, block)));
    }
    const double worst_ns = *std::max_element(first_second.begin(), first_second.end());
    const double held_ns = median(held);
    state.counters["resume_worst_block_us"] = worst_ns * 1e-3;
    state.counters["held8_median_block_us"] = held_ns * 1e-3;
    state.counters["worst_over_held"] = worst_ns / held_ns;
}

size_t heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap bytes that the process's first instance holds: it also builds the
// metadata store, which stays. Measured before any benchmark runs.
size_t first_instance_heap = 0;

void measure_first_instance()
{
    const TestHost::Entry entry = TestHost::entry(ORVEK_MODULE_PATH);
    if (!entry) return;
    const size_t before = heap_in_use();
    AEffect* first = entry(host_at_rate<rate>);
    first_instance_heap = heap_in_use() - before;
    first->dispatcher(first, effClose, 0, 0, nullptr, 0.0f);
}

// The heap bytes that one instance holds while the host's processing is
// switched on, and the object sizes. Averaged over 64 live instances:
// the allocator's caches of freed blocks count as in use, and would blur
// the figure of one instance.
void instance_memory(benchmark::State& state)
{
    const TestHost::Entry entry = TestHost::entry(ORVEK_MODULE_PATH);
    if (!entry) {
        state.SkipWithError("cannot load " ORVEK_MODULE_PATH);
        return;
    }
    std::vector<float> left(1024), right(1024);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<AEffect*> instances(64);
    const auto heap_per_instance = [&] {
        const size_t before = heap_in_use();
        for (AEffect*& effect : instances) {
            effect = entry(host_at_rate<rate>);
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
            effect->processReplacing(effect, nullptr, outputs, 1024);
        }
        const double bytes = static_cast<double>(heap_in_use() - before) / static_cast<double>(instances.size());
        for (AEffect* effect : instances) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        return bytes;
    };
    double heap = 0.0;
    for (auto _ : state) heap = heap_per_instance();
    state.counters["heap_bytes"] = heap;
    state.counters["first_instance_heap_bytes"] = static_cast<double>(first_instance_heap);
    state.counters["sizeof_mydsp"] = sizeof(mydsp);
    state.counters["sizeof_engine"] = sizeof(VSTPlugin);
    state.counters["sizeof_wrapper"] = sizeof(VSTWrapper);
}

}  // namespace

int main(int argc, char** argv)
{
    measure_first_instance();
    for (Scenario s : {Scenario::held_note, Scenario::pattern, Scenario::automation})
        for (int block : block_sizes)
            benchmark::RegisterBenchmark((std::string(scenario_name(s)) + "/" + std::to_string(block)).c_str(),
                                         scenario_benchmark, s, block)
                ->Unit(benchmark::kMillisecond);
    for (Scenario s : {Scenario::held_note, Scenario::pattern, Scenario::automation})
        benchmark::RegisterBenchmark(("passes/" + std::string(scenario_name(s)) + "/256").c_str(), passes_benchmark,
                                     s, 256)
            ->Unit(benchmark::kMillisecond);
    for (int block : block_sizes)
        benchmark::RegisterBenchmark(("shell/" + std::to_string(block)).c_str(), shell_benchmark, block)
            ->Unit(benchmark::kMillisecond);
    for (int notes : {1, 2, 4, 8})
        for (int block : block_sizes)
            benchmark::RegisterBenchmark(("poly/" + std::to_string(notes) + "/" + std::to_string(block)).c_str(),
                                         poly_benchmark, notes, 0.0, block)
                ->Unit(benchmark::kMillisecond);
    for (int after : {5, 15})
        for (int block : block_sizes)
            benchmark::RegisterBenchmark(
                ("poly_after_chord/" + std::to_string(after) + "/" + std::to_string(block)).c_str(), poly_benchmark,
                1, static_cast<double>(after), block)
                ->Unit(benchmark::kMillisecond);
    for (int block : {64, 256})
        benchmark::RegisterBenchmark(("resume/" + std::to_string(block)).c_str(), resume_benchmark, block)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
    benchmark::RegisterBenchmark("instance/memory", instance_memory)->Iterations(4);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Host calls from several threads at once, as workstations make them: one
// thread processes block after block while others set, read, type in and
// display parameters and one saves and restores the state; and many
// instances of both modules created and destroyed on several threads at
// once. Run under ThreadSanitizer, any data race fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "threaded_host.h"
#include "tuning_home_environment.h"

namespace {

// Tuning files for the polyphonic module, found through ORVEK_HOME by its
// first instance, so that its "tuning" parameter exists.
const auto* const tunings = ::testing::AddGlobalTestEnvironment(
    new TuningHomeEnvironment({{"0", octave_tuning_message(0)}, {"1", octave_tuning_message(20)}}));

struct Module {
    const char* name;
    const char* path;
};

void PrintTo(const Module& module, std::ostream* out) { *out << module.name; }

const Module modules[] = {{"Morvandel", ORVEK_MODULE_PATH}, {"Poly", POLY_MODULE_PATH}};

constexpr int blocks = 1500;
constexpr int frames = 64;

// Texts a user might type, and some no one should.
const char* const typed[] = {"0.5", "1000", "-3", "2000", "abc", "", "1e30", "nan", "4", "1", "0"};

class ConcurrentCalls : public ::testing::TestWithParam<Module> {};

TEST_P(ConcurrentCalls, ProcessingGoesOnWhileOtherThreadsSetQueryAndRestoreState)
{
    ThreadedHost host(ThreadedHost::entry(GetParam().path));
    ASSERT_NE(host.effect, nullptr);
    host.resume(48000.0f);
    const VstInt32 parameters = host.effect->numParams;
    std::atomic<bool> processing{true};
    std::atomic<int> non_finite{0};

    std::thread audio([&] {
        std::vector<float> left(frames), right(frames);
        for (int b = 0; b < blocks; ++b) {
            const auto note = static_cast<unsigned char>(48 + b % 24);
            VstEventList events;
            events.midi(0x90, note, 100);
            events.midi(0xB0, 1, static_cast<unsigned char>(b % 128));
            events.midi(0xE0, 0, static_cast<unsigned char>(b % 128));
            if (b % 3 == 2) events.midi(0x80, static_cast<unsigned char>(note - 2), 0);
            non_finite += host.block(events, left, right);
        }
        processing = false;
    });

    auto parameter_calls = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<VstInt32> index(-1, parameters);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        char text[33];
        for (int call = 0; processing && call < 200000; ++call) {
            const VstInt32 i = index(random);
            host.effect->setParameter(host.effect, i, value(random));
            host.effect->getParameter(host.effect, i);
            host.dispatch(effGetParamName, i, 0, text);
            host.dispatch(effGetParamLabel, i, 0, text);
            host.dispatch(effGetParamDisplay, i, 0, text);
            std::strcpy(text, typed[call % (sizeof typed / sizeof typed[0])]);
            host.dispatch(effString2Parameter, i, 0, text);
        }
    };
    std::thread parameters_a(parameter_calls, 1u), parameters_b(parameter_calls, 2u);

    // The chunk is one buffer per instance: its calls come from one thread.
    std::thread state([&] {
        for (int call = 0; processing && call < 200000; ++call) {
            void* data = nullptr;
            const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
            std::vector<unsigned char> saved(static_cast<const unsigned char*>(data),
                                             static_cast<const unsigned char*>(data) + size);
            host.dispatch(effSetChunk, 0, size, saved.data());
        }
    });

    audio.join();
    parameters_a.join();
    parameters_b.join();
    state.join();
    EXPECT_EQ(non_finite, 0);
}

std::string module_name(const ::testing::TestParamInfo<Module>& module) { return module.param.name; }

INSTANTIATE_TEST_SUITE_P(Modules, ConcurrentCalls, ::testing::ValuesIn(modules), module_name);

TEST(ConcurrentInstances, ManyOfBothModulesCreatedAndDestroyedOnSeveralThreadsAtOnce)
{
    const ThreadedHost::Entry entries[] = {ThreadedHost::entry(ORVEK_MODULE_PATH),
                                           ThreadedHost::entry(POLY_MODULE_PATH)};
    ASSERT_NE(entries[0], nullptr);
    ASSERT_NE(entries[1], nullptr);
    constexpr int threads = 4, instances = 25;
    std::atomic<int> ready{0}, failures{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // All threads start together, so that the first instances (and
            // the process-wide metadata and tuning collections they build)
            // are made at the same moment.
            ++ready;
            while (ready < threads) std::this_thread::yield();
            std::vector<float> left(frames), right(frames);
            for (int n = 0; n < instances; ++n) {
                ThreadedHost host(entries[(t + n) % 2]);
                if (!host.effect) {
                    ++failures;
                    continue;
                }
                host.resume(44100.0f);
                VstEventList events;
                events.midi(0x90, 60, 100);
                failures += host.block(events, left, right);
                char text[65];
                host.dispatch(effGetEffectName, 0, 0, text);
                host.dispatch(effGetParamDisplay, 0, 0, text);
                host.dispatch(effGetParamDisplay, host.effect->numParams - 1, 0, text);
                void* data = nullptr;
                host.dispatch(effGetChunk, 0, 0, &data);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace

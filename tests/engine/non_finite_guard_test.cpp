// Block processing never lets a NaN or an infinity out: when the generator's
// arithmetic leaves the finite range, that instance's histories are cleared
// and its block is silent; every finite block is the generator's own output.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "atomic_cell.h"
#include "engine.h"
#include "mydsp.h"

// ---- heap allocations made while a probe is armed ----

namespace {

std::atomic<bool> probe_armed{false};
std::atomic<int> probe_allocations{0};

void note_allocation()
{
    if (probe_armed.load(std::memory_order_relaxed)) probe_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer owns the allocator; it reports every allocation to a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
// Both hooks must be given, or neither is installed.
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void*, size_t) { note_allocation(); }, [](const volatile void*) {});
}  // namespace
#else
// Every allocation of the process, operator new's included, passes here on
// its way to the C library's allocator.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    note_allocation();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    note_allocation();
    return __libc_realloc(block, size);
}
void free(void* block)
{
    __libc_free(block);
}
}
#endif

namespace {

class AllocationProbe {
public:
    AllocationProbe()
    {
        probe_allocations = 0;
        probe_armed = true;
    }
    ~AllocationProbe() { probe_armed = false; }
    int allocations() const { return probe_allocations; }
};

TEST(AllocationProbe, SeesAnAllocation)
{
    AllocationProbe probe;
    int* volatile block = new int(1);  // volatile: the pair may not be elided
    delete block;
    EXPECT_GE(probe.allocations(), 1);
}

// A control of this plug-in: its host port and its cell in the generator.
struct Control {
    int32_t port;
    float mydsp::*cell;
};
constexpr Control lp_freq{7, &mydsp::lp_freq};           // "Low Pass Freq"
constexpr Control lp_tracking{8, &mydsp::lp_tracking};   // "Low Pass Keyboard Tracking"
constexpr Control freq{12, &mydsp::freq};
constexpr Control gate{13, &mydsp::gate};

constexpr int block = 64;

using Block = std::vector<float>;

bool finite(const Block& samples)
{
    for (float x : samples)
        if (!std::isfinite(x)) return false;
    return true;
}

bool silent(const Block& samples)
{
    for (float x : samples)
        if (x != 0.0f) return false;
    return true;
}

bool same_bits(const Block& a, const Block& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The engine and, beside it, a bare generator with the same control values:
// what the generator itself makes of them.
class GuardedEngine : public ::testing::TestWithParam<int> {
protected:
    const int rate = GetParam();
    VSTPlugin engine{0, rate};
    mydsp bare{};  // every field zero, as `new mydsp()` makes it
    Block left = Block(block), right = Block(block);
    Block bare_left = Block(block), bare_right = Block(block);

    void SetUp() override
    {
        engine.running = true;
        bare.init(rate);
    }

    void set(Control control, float value)
    {
        store_cell(engine.ports[control.port], value);
        bare.*control.cell = value;
    }

    void render()
    {
        float* outputs[2] = {left.data(), right.data()};
        engine.process_audio(block, nullptr, outputs);
        float* bare_outputs[2] = {bare_left.data(), bare_right.data()};
        bare.compute(block, nullptr, bare_outputs);
    }
    bool bare_finite() const { return finite(bare_left) && finite(bare_right); }
    bool engine_matches_bare() const { return same_bits(left, bare_left) && same_bits(right, bare_right); }
};

TEST_P(GuardedEngine, ExtremeSettingsGoSilentWithoutAllocatingAndTheNextNotePlaysNormally)
{
    // In-range settings that carry the low-pass corner far past half the
    // sample rate: the filter runs through the tangent's poles.
    set(lp_freq, 1.0f);
    set(lp_tracking, 1.0f);
    set(freq, 2000.0f);
    set(gate, 1.0f);

    int blown_block = -1;
    {
        AllocationProbe probe;
        for (int b = 0; b < 2 * rate / block && blown_block < 0; ++b) {
            render();
            if (bare_finite()) {
                ASSERT_TRUE(engine_matches_bare()) << "block " << b;  // finite output untouched, to the bit
            } else {
                blown_block = b;
                EXPECT_TRUE(silent(left) && silent(right)) << "block " << b;
            }
        }
        EXPECT_EQ(probe.allocations(), 0);
    }
    ASSERT_GE(blown_block, 0) << "the bare generator stayed finite";

    // The histories were cleared with that block: with the initial settings
    // the next note sounds exactly as from a freshly initialised generator.
    bare.init(rate);
    set(lp_freq, 0.49f);
    set(lp_tracking, 0.09f);
    set(freq, 200.0f);
    set(gate, 0.0f);
    for (int b = 0; b < 4; ++b) {
        render();
        ASSERT_TRUE(engine_matches_bare()) << "block " << b << " after the blow-up";
    }
    set(gate, 1.0f);
    bool sounded = false;
    for (int b = 0; b < rate / 4 / block; ++b) {
        render();
        ASSERT_TRUE(finite(left) && finite(right));
        ASSERT_TRUE(engine_matches_bare()) << "block " << b << " of the next note";
        sounded = sounded || !silent(left);
    }
    EXPECT_TRUE(sounded);
}

INSTANTIATE_TEST_SUITE_P(Rates, GuardedEngine, ::testing::Values(44100, 48000));

}  // namespace

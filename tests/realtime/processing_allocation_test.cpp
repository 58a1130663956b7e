// The built module, loaded as a host loads it, must neither allocate nor
// take a lock in processReplacing and processEvents (and the LV2 run, and
// the CLAP process and flush). This executable replaces
// the global allocation functions (malloc and its family, operator new and
// delete) and the pthread lock calls with counting ones. The module links the
// C and C++ libraries dynamically, so its calls, and those the C++ library
// makes for it, reach these definitions first.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "clap_test_host.h"
#include "lv2_test_host.h"
#include "test_host.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

// Plain atomics, usable before any constructor has run.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};  // calls into the allocator, frees included
std::atomic<long> news{0};         // of them, operator new and delete
std::atomic<long> locks{0};

void count_allocation()
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

void count_new()
{
    count_allocation();
    if (counting.load(std::memory_order_relaxed)) news.fetch_add(1, std::memory_order_relaxed);
}

void count_lock()
{
    if (counting.load(std::memory_order_relaxed)) locks.fetch_add(1, std::memory_order_relaxed);
}

template <typename Function>
Function next_definition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void* checked(void* p)
{
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

// ---------------------------------------------------------------- the C allocator

extern "C" void* malloc(size_t size) noexcept
{
    count_allocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) noexcept
{
    count_allocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size) noexcept
{
    count_allocation();
    return __libc_realloc(p, size);
}

extern "C" void* memalign(size_t alignment, size_t size) noexcept
{
    count_allocation();
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    count_allocation();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    count_allocation();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

extern "C" void free(void* p) noexcept
{
    if (p) count_allocation();
    __libc_free(p);
}

// ---------------------------------------------------------------- the C++ allocator

void* operator new(size_t size)
{
    count_new();
    return checked(__libc_malloc(size ? size : 1));
}

void* operator new[](size_t size)
{
    count_new();
    return checked(__libc_malloc(size ? size : 1));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    count_new();
    return __libc_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    count_new();
    return __libc_malloc(size ? size : 1);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    count_new();
    return checked(__libc_memalign(static_cast<size_t>(alignment), size ? size : 1));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    count_new();
    return checked(__libc_memalign(static_cast<size_t>(alignment), size ? size : 1));
}

void operator delete(void* p) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete[](void* p) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete(void* p, size_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    if (p) count_new();
    __libc_free(p);
}

// ---------------------------------------------------------------- locks

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    count_lock();
    static const auto next = next_definition<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    return next(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
    count_lock();
    static const auto next = next_definition<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    return next(mutex);
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    count_lock();
    static const auto next = next_definition<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    return next(lock);
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    count_lock();
    static const auto next = next_definition<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    return next(lock);
}

namespace {

// Counts what the calls made while it lives do.
class Counting {
public:
    Counting()
    {
        allocations = 0;
        news = 0;
        locks = 0;
        counting = true;
    }
    ~Counting() { counting = false; }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

// What the calls made in some work allocated and locked.
struct Seen {
    long allocations = 0;
    long locks = 0;

    Seen& operator+=(const Seen& other)
    {
        allocations += other.allocations;
        locks += other.locks;
        return *this;
    }
};

// The counts are read before counting stops.
template <typename Work>
Seen seen_during(Work work)
{
    const Counting counter;
    work();
    return {allocations.load(), locks.load()};
}

// Every kind of message a host may send, on several channels. Unknown event
// types are left out: their diagnostic line is the one allowed exception.
VstEventList every_kind_of_event(int round)
{
    VstEventList list;
    const auto channel = static_cast<unsigned char>(round % 16);
    const auto value = static_cast<unsigned char>((round * 37) % 128);
    list.midi(0xB0 | channel, 1, value);  // "Ctrl Value IN (Ctrl 1)"
    list.midi(0x90 | channel, 60, 100);
    list.midi(0x80 | channel, 60, 0);
    list.midi(0x90 | channel, value, 0);
    list.midi(0xE0 | channel, 0, value);
    list.midi(0xB0 | channel, 101, 0);  // registered parameter 0: bend range
    list.midi(0xB0 | channel, 100, 0);
    list.midi(0xB0 | channel, 6, 12);
    list.midi(0xB0 | channel, 38, 0);
    list.midi(0xB0 | channel, 96, 0);
    list.midi(0xB0 | channel, 97, 0);
    list.midi(0xB0 | channel, 120, 0);
    list.midi(0xB0 | channel, 121, 0);
    list.midi(0xB0 | channel, 123, 0);
    list.midi(0xA0 | channel, 60, value);
    list.midi(0xC0 | channel, value, 0);
    list.midi(0xD0 | channel, value, 0);
    // A scale/octave tuning, 1-byte form, all channels.
    list.sysex({0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
                0x48, 0x49, 0x4A, 0x4B, 0xF7});
    return list;
}

// Both editions and the polyphonic test module (whose voices mix through
// scratch buffers).
class RealtimeProcessing : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const TestHost::Entry entry = TestHost::entry(GetParam());
        ASSERT_NE(entry, nullptr) << dlerror();
        host_ = std::make_unique<TestHost>(entry, host_at_rate<48000>);
        ASSERT_NE(host_->effect, nullptr);
        host_->resume(48000.0f, max_block);
    }

    // Into buffers of the longest block's capacity, so that rendering itself
    // never allocates.
    void process(int frames) { host_->render(left_, right_, frames); }

    static constexpr int max_block = 4096;
    std::unique_ptr<TestHost> host_;
    std::vector<float> left_ = std::vector<float>(max_block), right_ = std::vector<float>(max_block);
};

TEST_P(RealtimeProcessing, TheCountersSeeTheModulesAllocations)
{
    const TestHost::Entry entry = TestHost::entry(GetParam());
    AEffect* other = nullptr;
    {
        const Counting counter;
        other = entry(host_at_rate<48000>);
    }
    const TestHost closing(other);
    ASSERT_NE(other, nullptr);
    EXPECT_GT(allocations.load(), 0);
    EXPECT_GT(news.load(), 0) << "the module's operator new does not reach this executable";
}

TEST_P(RealtimeProcessing, NeitherAllocatesNorLocksWhileProcessing)
{
    // The longest block first: scratch buffers may grow once for it.
    process(max_block);

    std::vector<VstEventList> rounds;
    for (int round = 0; round < 64; ++round) rounds.push_back(every_kind_of_event(round));
    std::vector<VstEvents*> events;
    for (VstEventList& list : rounds) events.push_back(list.events());
    static constexpr int block_sizes[] = {64, 1, 32, 256, 0, 1024, 7, 4096, 100};

    Seen seen;
    for (int round = 0; round < 64; ++round) {
        // A host thread moves every parameter between blocks.
        for (VstInt32 p = 0; p < host_->effect->numParams; ++p)
            host_->set(p, static_cast<float>((round * 7 + p * 3) % 11) / 10.0f);
        seen += seen_during([&] {
            host_->dispatch(effProcessEvents, 0, 0, events[static_cast<size_t>(round)]);
            process(block_sizes[round % 9]);
        });
    }
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

// The block size the host announced is sized for when processing is
// switched on: even the first block of that length allocates nothing.
// Chords of one to eight notes held, started and released: the voices of the
// polyphonic editions render side by side in groups.
TEST_P(RealtimeProcessing, ChordsRenderedInGroupsNeitherAllocateNorLock)
{
    process(max_block);
    std::vector<VstEventList> chords(9);
    for (int notes = 1; notes <= 8; ++notes)
        for (int k = 0; k < notes; ++k) chords[static_cast<size_t>(notes)].midi(0x90, static_cast<unsigned char>(48 + 3 * k), 100);
    for (int k = 0; k < 8; ++k) chords[0].midi(0x80, static_cast<unsigned char>(48 + 3 * k), 0);
    std::vector<VstEvents*> events;
    for (VstEventList& list : chords) events.push_back(list.events());
    static constexpr int block_sizes[] = {1, 64, 33, 256, 1024};

    Seen seen;
    for (int round = 0; round < 45; ++round)
        seen += seen_during([&] {
            host_->dispatch(effProcessEvents, 0, 0, events[static_cast<size_t>(round % 9)]);
            for (int block : block_sizes) process(block);
        });
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

// A released chord dies away into the voices' turning rest (after some
// 6.5 s), rendered side by side, then a note sounds beside them.
TEST_P(RealtimeProcessing, VoicesDyingAwayNeitherAllocateNorLock)
{
    process(max_block);
    VstEventList chord, release, note;
    for (int k = 0; k < 8; ++k) {
        chord.midi(0x90, static_cast<unsigned char>(48 + 3 * k), 100);
        release.midi(0x80, static_cast<unsigned char>(48 + 3 * k), 0);
    }
    note.midi(0x90, 72, 100);
    VstEvents* const lists[] = {chord.events(), release.events(), note.events()};
    const Seen seen = seen_during([&] {
        host_->dispatch(effProcessEvents, 0, 0, lists[0]);
        for (int b = 0; b < 20; ++b) process(1024);
        host_->dispatch(effProcessEvents, 0, 0, lists[1]);
        for (int b = 0; b < 500; ++b) process(b % 4 ? 1024 : 64);  // 8.2 s
        host_->dispatch(effProcessEvents, 0, 0, lists[2]);
        for (int b = 0; b < 50; ++b) process(b % 3 ? 256 : 1);
    });
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

TEST_P(RealtimeProcessing, TheAnnouncedLongestBlockNeedsNoGrowth)
{
    VstEventList chord;
    for (const int note : {60, 64, 67}) chord.midi(0x90, static_cast<unsigned char>(note), 100);
    VstEvents* events = chord.events();
    const Seen seen = seen_during([&] {
        host_->dispatch(effProcessEvents, 0, 0, events);
        process(max_block);
    });
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

std::string module_name(const testing::TestParamInfo<const char*>& module)
{
    static const char* const names[] = {"Morvandel", "MorvandelPoly", "PolyTest"};
    return names[module.index];
}

INSTANTIATE_TEST_SUITE_P(Modules, RealtimeProcessing,
                         testing::Values(ORVEK_MODULE_PATH, POLY_EDITION_PATH, POLY_MODULE_PATH), module_name);

// Runs of the given lengths in turn, `rounds` of them, each after the host
// moved every control and `events(round, frames)` queued the run's events:
// the runs themselves neither allocate nor lock.
template <typename Events>
void expect_runs_neither_allocate_nor_lock(Lv2TestHost& lv2, const std::vector<uint32_t>& lengths, int rounds,
                                           Events events)
{
    std::vector<float> left, right;
    left.reserve(*std::max_element(lengths.begin(), lengths.end()));
    right.reserve(left.capacity());
    Seen seen;
    for (int round = 0; round < rounds; ++round) {
        const uint32_t frames = lengths[static_cast<size_t>(round) % lengths.size()];
        for (uint32_t p = 0; p < lv2.control_count(); ++p)
            lv2.set(p, lv2.default_value(p) * static_cast<float>((round * 7 + static_cast<int>(p) * 3) % 11) / 5.0f);
        events(round, frames);
        seen += seen_during([&] { lv2.run(frames, left, right); });
    }
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

// The LV2 edition's run, loaded through lilv: controls moved by the host
// and MIDI of every kind at frames within the run.
TEST(RealtimeLv2Run, NeitherAllocatesNorLocks)
{
    Lv2TestHost lv2(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx", 48000, 4096);
    ASSERT_TRUE(lv2.loaded());
    expect_runs_neither_allocate_nor_lock(lv2, {64, 1, 4096, 256, 7, 1024}, 48, [&](int round, uint32_t frames) {
        const auto value = static_cast<unsigned char>((round * 37) % 128);
        lv2.midi(0, {0xB0, 1, value});
        lv2.midi(frames / 2, {0x90, 60, 100});
        lv2.midi(frames - 1, {0xE0, 0, value});
        lv2.midi(frames + 10, {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                               0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0xF7});
    });
}

// A host that announces no largest block (no options, or a bounded block
// length it never states) and runs any length: everything run needs was
// prepared at instantiation and activation, for both editions.
struct Lv2Offer {
    const char* name;
    bool options;
    bool bounded_block_length;
};

class RealtimeLv2WithoutOptions : public testing::TestWithParam<std::tuple<const char*, Lv2Offer>> {};

TEST_P(RealtimeLv2WithoutOptions, NeitherAllocatesNorLocksForAnyRunLength)
{
    const char* bundle = std::get<0>(GetParam());
    const Lv2Offer offer = std::get<1>(GetParam());
    const std::string uri = std::string("urn:orvek:") + (bundle == std::string(POLY_LV2_BUNDLE_DIR)
                                                              ? "Morvandel_42qx_Poly"
                                                              : "Morvandel_42qx");
    Lv2HostFeatures offered;
    offered.options = offer.options;
    offered.bounded_block_length = offer.bounded_block_length;
    Lv2TestHost lv2(bundle, uri, 48000, 4096, offered);
    ASSERT_TRUE(lv2.loaded());
    expect_runs_neither_allocate_nor_lock(lv2, {1, 7, 4096, 8192, 65536}, 20, [&](int round, uint32_t frames) {
        const auto value = static_cast<unsigned char>((round * 37) % 128);
        lv2.midi(0, {0xB0, 1, value});
        lv2.midi(frames / 3, {0x90, static_cast<unsigned char>(48 + round), 100});
        lv2.midi(frames / 2, {0xE0, 0, value});
        lv2.midi(frames - 1, {0x80, static_cast<unsigned char>(47 + round), 0});
    });
}

INSTANTIATE_TEST_SUITE_P(
    Editions, RealtimeLv2WithoutOptions,
    testing::Combine(testing::Values(LV2_BUNDLE_DIR, POLY_LV2_BUNDLE_DIR),
                     testing::Values(Lv2Offer{"NoOptions", false, false}, Lv2Offer{"BoundedNoOptions", false, true},
                                     Lv2Offer{"Options", true, true})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param) == std::string(POLY_LV2_BUNDLE_DIR) ? "Poly" : "Mono") +
               std::get<1>(test.param).name;
    });

// The CLAP files' process, loaded through clap_entry: every kind of event a
// host sends (notes with wildcards, MIDI, tuning dumps, every parameter,
// events of another space), meters told to the host, blocks of any length
// up to the largest announced, and flush between blocks.
ClapEventList& every_kind_of_clap_event(ClapEventList& list, const ClapTestHost& clap, int round, uint32_t frames)
{
    const uint32_t last = frames > 0 ? frames - 1 : 0;
    const auto value = static_cast<unsigned char>((round * 37) % 128);
    const auto key = static_cast<int16_t>(36 + round % 48);
    list.note(CLAP_EVENT_NOTE_ON, 0, static_cast<int16_t>(round % 16), key, 0.8, round);
    list.note(CLAP_EVENT_NOTE_ON, last / 3, -1, static_cast<int16_t>(key + 7), 0.5);
    list.midi(last / 2, 0xB0, 1, value);
    list.midi(last / 2, 0xE0, 0, value);
    list.note(CLAP_EVENT_NOTE_OFF, last / 2, -1, key, 0.0);
    list.note(round % 4 ? CLAP_EVENT_NOTE_OFF : CLAP_EVENT_NOTE_CHOKE, last, -1, -1, 0.0);
    list.sysex(last, {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
                      0x47, 0x48, 0x49, 0x4A, 0x4B, 0xF7});
    for (uint32_t p = 0; p < clap.parameter_count(); ++p) {
        const clap_param_info_t info = clap.parameter(p);
        const double fraction = static_cast<double>((round * 7 + static_cast<int>(p) * 3) % 11) / 10.0;
        list.parameter(last / 4, info.id, info.min_value + fraction * (info.max_value - info.min_value));
    }
    clap_event_note_t foreign{};
    foreign.header = {sizeof foreign, 0, 9, CLAP_EVENT_NOTE_ON, 0};
    list.raw(foreign.header);
    return list;
}

class RealtimeClapProcess : public testing::TestWithParam<const char*> {};

TEST_P(RealtimeClapProcess, NeitherAllocatesNorLocksInProcessOrFlush)
{
    ClapTestHost clap(GetParam());
    ASSERT_TRUE(clap.loaded());
    constexpr uint32_t max_block = 4096;
    ASSERT_TRUE(clap.activate(48000, max_block));
    std::vector<float> left(max_block), right(max_block);
    const std::vector<float*> outputs = {left.data(), right.data()};
    clap.process(max_block, {}, outputs, nullptr);

    static constexpr uint32_t block_sizes[] = {64, 1, 32, 256, 0, 1024, 7, 4096, 100};
    std::vector<std::unique_ptr<ClapEventList>> rounds;
    for (int round = 0; round < 45; ++round) {
        rounds.push_back(std::make_unique<ClapEventList>());
        every_kind_of_clap_event(*rounds.back(), clap, round, block_sizes[round % 9]);
    }
    ClapOutputList told(4096);
    const clap_plugin_params_t* params = clap.params();
    Seen seen;
    for (int round = 0; round < 45; ++round) {
        told.values.clear();
        const ClapEventList& events = *rounds[static_cast<size_t>(round)];
        seen += seen_during([&] {
            clap.process(block_sizes[round % 9], {}, outputs, events.events(), told.events());
            params->flush(clap.plugin, events.events(), told.events());
        });
    }
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.locks, 0);
}

INSTANTIATE_TEST_SUITE_P(Editions, RealtimeClapProcess, testing::Values(MORVANDEL_CLAP_PATH, POLY_CLAP_PATH),
                         [](const testing::TestParamInfo<const char*>& file) {
                             return std::string(file.index == 0 ? "Morvandel" : "MorvandelPoly");
                         });

}  // namespace

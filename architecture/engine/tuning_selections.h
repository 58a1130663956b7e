#pragma once

#include <atomic>
#include <cstdint>

// Tuning numbers selected on host threads, handed to the audio thread in the
// order they were made. A bounded lock-free queue (one sequence number per
// slot, so several host threads may select at once): no lock, no allocation.
// When more selections arrive between two blocks than it holds, the audio
// thread is told so and applies only the last selection.
class TuningSelections {
public:
    static constexpr uint32_t capacity = 64;  // a power of two

    TuningSelections()
    {
        for (uint32_t i = 0; i < capacity; ++i) slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    TuningSelections(const TuningSelections&) = delete;
    TuningSelections& operator=(const TuningSelections&) = delete;

    // [any-thread]
    void push(int32_t tuning)
    {
        uint32_t position = write_position.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = slots[position & (capacity - 1)];
            const uint32_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<int32_t>(sequence - position);
            if (lag == 0) {
                if (write_position.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (lag < 0) {
                overflowed.store(true, std::memory_order_release);  // full
                return;
            } else {
                position = write_position.load(std::memory_order_relaxed);
            }
        }
        Slot& slot = slots[position & (capacity - 1)];
        slot.tuning = tuning;
        slot.sequence.store(position + 1, std::memory_order_release);
    }

    // [audio-thread] the oldest waiting selection into *tuning; false when
    // none waits.
    bool pop(int32_t* tuning)
    {
        Slot& slot = slots[read_position & (capacity - 1)];
        if (slot.sequence.load(std::memory_order_acquire) != read_position + 1) return false;
        *tuning = slot.tuning;
        slot.sequence.store(read_position + capacity, std::memory_order_release);
        ++read_position;
        return true;
    }

    // [audio-thread] whether selections were dropped since the last call.
    // Looked at before it is taken: the exchange costs a locked instruction
    // a block, and a drop seen late is taken at the next block.
    bool take_overflow()
    {
        return overflowed.load(std::memory_order_relaxed) && overflowed.exchange(false, std::memory_order_acquire);
    }

private:
    struct Slot {
        std::atomic<uint32_t> sequence;
        int32_t tuning = 0;
    };
    Slot slots[capacity];
    std::atomic<uint32_t> write_position{0};
    uint32_t read_position = 0;  // the audio thread's alone
    std::atomic<bool> overflowed{false};
};

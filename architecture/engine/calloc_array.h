#pragma once

#include <cstddef>
#include <cstdlib>
#include <utility>

// An array from the C allocator (calloc/realloc), freed with its owner. It
// reads as the plain pointer it holds, so tables index and pass it as one.
// Running out of memory leaves it null (or, for grow, unchanged): callers
// check with ORVEK_CHECK.
template <typename T>
class calloc_array {
public:
    calloc_array() = default;
    ~calloc_array() { std::free(items); }
    calloc_array(const calloc_array&) = delete;
    calloc_array& operator=(const calloc_array&) = delete;
    calloc_array(calloc_array&& other) noexcept : items(std::exchange(other.items, nullptr)) {}
    calloc_array& operator=(calloc_array&& other) noexcept
    {
        std::swap(items, other.items);
        return *this;
    }

    // count zeroed entries; calloc(0) may give a unique non-null pointer.
    void allocate(size_t count)
    {
        std::free(items);
        items = static_cast<T*>(std::calloc(count, sizeof(T)));
    }
    // Keeps the first count entries; false (and unchanged) when out of memory.
    bool resize(size_t count)
    {
        if (count == 0) {
            reset();
            return true;
        }
        T* grown = static_cast<T*>(std::realloc(items, count * sizeof(T)));
        if (!grown) return false;
        items = grown;
        return true;
    }
    void reset()
    {
        std::free(items);
        items = nullptr;
    }

    operator T*() const { return items; }
    T* get() const { return items; }

private:
    T* items = nullptr;
};

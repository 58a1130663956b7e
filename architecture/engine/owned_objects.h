#pragma once

#include <vector>

// Objects created with new and deleted with their owner, in order. Reads as
// the array of their pointers, as the engine's tables index them.
template <typename T>
class owned_objects {
public:
    owned_objects() = default;
    ~owned_objects()
    {
        for (T* object : objects) delete object;
    }
    owned_objects(const owned_objects&) = delete;
    owned_objects& operator=(const owned_objects&) = delete;

    // Takes ownership; main thread, before processing.
    void add(T* object) { objects.push_back(object); }

    operator T* const*() const { return objects.data(); }

private:
    std::vector<T*> objects;
};

#pragma once

// Cells shared between the host's parameter/state threads and the audio
// thread: every access is one relaxed atomic 32-bit load or store, so a
// change is picked up whole at the next block.
template <typename T>
inline T load_cell(const T& cell)
{
    static_assert(sizeof(T) == 4, "cells are 32-bit");
    T value;
    __atomic_load(&cell, &value, __ATOMIC_RELAXED);
    return value;
}

template <typename T>
inline void store_cell(T& cell, T value)
{
    static_assert(sizeof(T) == 4, "cells are 32-bit");
    __atomic_store(&cell, &value, __ATOMIC_RELAXED);
}

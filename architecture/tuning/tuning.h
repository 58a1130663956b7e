#pragma once

#include <cstdint>
#include <vector>

// One MIDI Tuning Standard scale/octave tuning message, read from a .syx file.
// A rejected file leaves name null, len 0 and data null.
class MTSTuning {
public:
    char* name = nullptr;           // file name without directory and ".syx"; malloc'd
    int32_t len = 0;                // 21 or 33
    unsigned char* data = nullptr;  // the whole message, 0xF0 to 0xF7; malloc'd

    MTSTuning() = default;
    // Only regular files are opened and only those of at most 33 bytes are
    // read; anything else is rejected unread, so a FIFO, a device or a huge
    // file cannot block or exhaust memory. Any thread.
    explicit MTSTuning(const char* path);
    // Deep copies; running out of memory is fatal ("name", "data").
    MTSTuning(const MTSTuning& other);
    MTSTuning& operator=(const MTSTuning& other);
    // Moves hand the buffers over and leave the source rejected.
    MTSTuning(MTSTuning&& other) noexcept;
    MTSTuning& operator=(MTSTuning&& other) noexcept;
    ~MTSTuning();
};

// Byte-wise order of the names (strcmp); both names must be set.
bool compareByName(const MTSTuning& a, const MTSTuning& b);

// The accepted tunings of one directory, sorted by name.
class MTSTunings {
public:
    std::vector<MTSTuning> entries;

    MTSTunings() = default;
    // Reads every entry named "<at least one character>.syx"; a directory
    // that cannot be opened gives an empty collection. Any thread.
    explicit MTSTunings(const char* dir);
};

// Scans the tuning directory chosen by the environment: $ORVEK_HOME/tuning,
// else $HOME/.orvek/tuning, else .orvek/tuning; when that yields nothing and
// HOME is set, $HOME/Library/Orvek/Tuning. Reads the file system every call;
// the caller owns the result (never null).
// Any thread, as long as no other thread changes the environment meanwhile.
MTSTunings* scan_tuning_directories();

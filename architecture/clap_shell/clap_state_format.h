#pragma once

#include <cstddef>
#include <vector>

class Instrument;

// The bytes of a CLAP state: "OrvC", the layout's version and the length
// of the instrument's state (32-bit, little-endian), the instrument's state
// bytes, then, for a plug-in with voices (which may select tuning files),
// the length and bytes of the selected tuning file's name (empty for equal
// temperament), so a session finds its tuning by name as LV2 does.

// [main-thread] never while processing
std::vector<unsigned char> clap_state_bytes(const Instrument& instrument);
// [main-thread] never while processing: false, and nothing changed, for
// bytes of another layout, damaged or cut short.
bool restore_clap_state(Instrument& instrument, const unsigned char* bytes, size_t size);

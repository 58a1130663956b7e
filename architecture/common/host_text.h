#pragma once

#include <cstddef>

// Conversions of host, chunk and metadata values that must never be
// undefined, whatever the value.

// Copies at most max_chars characters of src into dst and terminates it
// (dst holds max_chars + 1 bytes). A null src gives the empty text.
void copy_text(char* dst, const char* src, size_t max_chars);

// Decimal integer at the start of text, as atoi reads it, limited to the
// int range; 0 for text without a number or null.
int text_to_int(const char* text);

// x truncated toward zero and limited to the int range; NaN gives 0.
int truncate_to_int(double x);

// x rounded half away from zero and limited to the int range; NaN gives 0.
int round_half_away(float x);

// CLAP 1.2 byte streams for state: either side may move fewer bytes than
// asked; a reader loops until it has all it needs or the stream ends.
#pragma once

#include "clap_basics.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_istream {
    void* ctx;
    // Bytes read, 0 at the end, -1 on error.
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream {
    void* ctx;
    // Bytes written, -1 on error.
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_istream_t) == 16 && alignof(clap_istream_t) == 8, "clap_istream_t");
static_assert(sizeof(clap_ostream_t) == 16 && alignof(clap_ostream_t) == 8, "clap_ostream_t");
#endif

// CLAP 1.2 binary interface: the interface version, ids and the fixed sizes
// every other part of it uses. C-compatible; the static_asserts pin the
// 64-bit Linux layout that hosts and plug-ins built elsewhere rely on.
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>   // static_assert (C11)
#include <stdalign.h> // alignof (C11)
#include <stdbool.h>
#endif

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
#define CLAP_LAYOUT_64 1
#else
#define CLAP_LAYOUT_64 0
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

enum {
    CLAP_VERSION_MAJOR = 1,
    CLAP_VERSION_MINOR = 2,
    CLAP_VERSION_REVISION = 10,
};

#ifdef __cplusplus
#define CLAP_VERSION_INIT clap_version_t{CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION}
#else
#define CLAP_VERSION_INIT {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION}
#endif

// Every 1.x peer speaks this layout; 0.x ones were drafts.
static inline bool clap_version_is_compatible(clap_version_t v) { return v.major >= 1; }

// Parameter, port and other object ids.
typedef uint32_t clap_id;
static const clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;

enum {
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024,
};

// Fixed-point positions: beats and seconds scaled by 2^31.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
static const int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

static_assert(sizeof(clap_version_t) == 12 && alignof(clap_version_t) == 4, "clap_version_t");

#ifdef __cplusplus
}
#endif

// CLAP 1.2 host "thread-check": which of the host's threads is calling.
#pragma once

#include "clap_host.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check {
    // [any-thread]
    bool (*is_main_thread)(const clap_host_t* host);
    // [any-thread]
    bool (*is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_host_thread_check_t) == 16 && alignof(clap_host_thread_check_t) == 8,
              "clap_host_thread_check_t");
#endif

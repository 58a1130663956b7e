// CLAP 1.2 host "log": a line for the host's log.
#pragma once

#include "clap_host.h"

#ifdef __cplusplus
extern "C" {
#endif

// Lets a plug-in send text with a severity to the host's log, through a table fetched with the
// host's get_extension.
static const char CLAP_EXT_LOG[] = "clap.log";

enum {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
// A fixed 32-bit type keeps the call's signature independent of the enum's compiler-chosen size.
typedef int32_t clap_log_severity;

typedef struct clap_host_log {
    // [any-thread]
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_host_log_t) == 8 && alignof(clap_host_log_t) == 8, "clap_host_log_t");
#endif

#pragma once

// Fatal checks stay on in every build type: a failed allocation or a broken
// invariant stops the process with the C library's standard assertion report,
// naming the expression, the function and the source "orvekvst".
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned int line,
                              const char* function) noexcept __attribute__((__noreturn__));

#define ORVEK_CHECK(expr) \
    ((expr) ? static_cast<void>(0) : __assert_fail(#expr, "orvekvst", __LINE__, __func__))

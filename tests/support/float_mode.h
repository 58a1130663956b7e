#pragma once

// Flush-to-zero and denormals-are-zero for the life of the object, on the
// calling thread, as block processing sets them on the audio thread.

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class DenormalMode {
public:
    explicit DenormalMode(bool flush)
    {
#if defined(__SSE__)
        saved_ = _mm_getcsr();
        _mm_setcsr(flush ? (saved_ | 0x8040u) : (saved_ & ~0x8040u));
#else
        (void)flush;
#endif
    }
    ~DenormalMode()
    {
#if defined(__SSE__)
        _mm_setcsr(saved_);
#endif
    }
    DenormalMode(const DenormalMode&) = delete;
    DenormalMode& operator=(const DenormalMode&) = delete;

private:
    unsigned int saved_ = 0;
};

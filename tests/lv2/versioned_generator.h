#pragma once

// The generator as two releases of one plug-in, whose bundles share a URI:
// "0.0.1", and "1.0.0", which must read as the newer.

#include "meta.h"
#include "mydsp.h"

template <const char* Version>
class versioned_generator : public mydsp {
public:
    void metadata(Meta* m) override
    {
        mydsp::metadata(m);
        m->declare("version", Version);
    }
    versioned_generator* clone() override { return new versioned_generator(); }
};

inline constexpr char first_release[] = "0.0.1";
inline constexpr char next_release[] = "1.0.0";
using first_release_generator = versioned_generator<first_release>;
using next_release_generator = versioned_generator<next_release>;

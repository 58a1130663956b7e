// Generator descriptions of any shape (description_from_bytes.h), each
// taken through the build as the kit's describer takes it: refused by the
// build-time check with lines of text, or built into a plug-in that keeps
// every promise the check makes (description_promises.h).
#include <cstdio>
#include <string>
#include <vector>

#include "description_from_bytes.h"
#include "description_promises.h"
#include "fuzz_input.h"
#include "instrument.h"
#include "replayed_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    replay(fuzz::description_from_bytes(in));
    const std::vector<std::string> refusals = build_refusals();
    for (const std::string& line : refusals)
        if (line.empty()) fuzz::fault("a refusal without text, of\n%s", listing(replayed_description()).c_str());
    if (!refusals.empty()) return 0;

    Instrument instrument(48000);
    const std::vector<std::string> breaches = broken_promises(instrument);
    if (breaches.empty()) return 0;
    std::fputs(listing(replayed_description()).c_str(), stderr);
    for (const std::string& line : breaches) std::fprintf(stderr, "%s\n", line.c_str());
    fuzz::fault("a description the check accepts breaks its promises");
}

// setParameter with any value and string2parameter with any text, on any
// index, between blocks (with notes sounding, when the plug-in has voices)
// and every host query, the chunk round trip among them.
#include "fuzz_host.h"

namespace {

// Mostly indices around the parameter list, sometimes any 32-bit number.
VstInt32 parameter_index(uint8_t op, fuzz::Input& in, VstInt32 count)
{
    if (op & 0x80) return static_cast<VstInt32>(in.u32());
    return static_cast<VstInt32>(in.byte() % (count + 4)) - 2;
}

// Up to 48 characters of any bytes, terminated as a host's text is.
std::vector<unsigned char> text(fuzz::Input& in)
{
    std::vector<unsigned char> typed;
    while (typed.size() < 48 && !in.empty()) {
        const unsigned char c = in.byte();
        if (c == 0) break;
        typed.push_back(c);
    }
    typed.push_back(0);
    return typed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_tuning_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::Host host;
    host.resume(fuzz::sample_rates[in.byte() & 1], fuzz::max_block);
    if (host.has_voices()) fuzz::play_chord(host);
    host.render(32);
    const VstInt32 count = host.parameters();

    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        switch (op & 7) {
        case 0: {
            const VstInt32 index = parameter_index(op, in, count);
            host.effect->setParameter(host.effect, index, in.any_float());
            break;
        }
        case 1: {  // the host's own range, in 1/255 steps
            const VstInt32 index = parameter_index(op, in, count);
            host.effect->setParameter(host.effect, index, static_cast<float>(in.byte()) / 255.0f);
            break;
        }
        case 2: {
            const VstInt32 index = parameter_index(op, in, count);
            fuzz::ExactBuffer typed(text(in));
            host.dispatch(effString2Parameter, index, 0, typed.data());
            break;
        }
        case 3: {  // the capability questions: null text, and any text to canDo
            host.dispatch(effString2Parameter, parameter_index(op, in, count), 0, nullptr);
            fuzz::ExactBuffer typed(text(in));
            host.dispatch(effCanDo, 0, 0, typed.data());
            break;
        }
        case 4:
            host.render(4 * in.byte() + ((op >> 3) & 3));
            break;
        case 5:
            host.query_all();
            break;
        case 6:
            if (host.has_voices()) {
                if (op & 0x08)
                    fuzz::play_chord(host);
                else
                    host.events().midi(static_cast<unsigned char>(0xB0 | (in.byte() & 0x0F)), 123, 0);
            }
            host.render(16);
            break;
        default:
            host.set_chunk(host.chunk());
            break;
        }
    }
    host.render(256);
    host.query_all();
    return 0;
}

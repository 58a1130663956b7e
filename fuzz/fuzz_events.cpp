// Event lists of any MIDI bytes (at any frame: before, in or past the
// block) and any system-exclusive messages, block after block, with the
// host's polyphony, processing and rate switches in between. The voice
// record is checked after every list and every block.
#include "fuzz_host.h"

namespace {

// A scale/octave tuning message whose framing and header are right and whose
// form, timing, framing bytes, device, mask and tuning bytes come from the
// input, so that the fuzzer reaches the message handler's arithmetic at once.
std::vector<unsigned char> tuning_message(uint8_t shape, fuzz::Input& in)
{
    const bool two_byte = shape & 0x10;
    std::vector<unsigned char> message;
    if (shape & 0x20) message.push_back(0xF0);
    message.push_back(shape & 0x40 ? 0x7F : 0x7E);
    message.push_back(in.byte());  // device
    message.push_back(0x08);
    message.push_back(two_byte ? 0x09 : 0x08);
    for (int i = 0; i < 3; ++i) message.push_back(in.byte());  // channel mask
    const int tuning_bytes = two_byte ? 24 : 12;
    for (int i = 0; i < tuning_bytes; ++i) message.push_back(in.byte());
    if (shape & 0x80) message.push_back(0xF7);
    return message;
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

    for (int step = 0; step < 512 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        switch (op & 7) {
        case 0: {  // any three bytes
            const unsigned char status = in.byte(), data1 = in.byte(), data2 = in.byte();
            host.events().midi(status, data1, data2);
            break;
        }
        case 1: {  // a channel message of any kind, data bytes as they come, anywhere in the block or past it
            const unsigned char status = static_cast<unsigned char>(0x80 | (in.byte() & 0x7F));
            const unsigned char data1 = in.byte(), data2 = in.byte();
            const VstInt32 delta_frames = static_cast<VstInt32>(static_cast<int8_t>(in.byte())) * 9;
            host.events().midi(status, data1, data2, delta_frames);
            break;
        }
        case 2: {  // a run of notes on one channel: allocation, restarts, stealing
            const unsigned char channel = in.byte() & 0x0F;
            const int count = in.byte() % 24;
            for (int i = 0; i < count; ++i) {
                const unsigned char what = in.byte();
                const unsigned char status = static_cast<unsigned char>((what & 0x80 ? 0x90 : 0x80) | channel);
                host.events().midi(status, what & 0x7F, in.byte() & 0x7F);
            }
            break;
        }
        case 3:  // any system-exclusive bytes
            host.events().sysex(in.bytes(in.byte()));
            break;
        case 4:
            host.events().sysex(tuning_message(op, in));
            break;
        case 5:  // a block of 0 .. 1023 frames
            host.render(4 * in.byte() + ((op >> 3) & 3));
            break;
        case 6:
            switch ((op >> 3) & 3) {
            case 0:  // the host's polyphony parameter, from any thread
                if (host.has_voices())
                    host.effect->setParameter(host.effect, host.port_count(), static_cast<float>(in.byte()) / 255.0f);
                break;
            case 1: {  // processing off and on again, at a usual rate or any
                host.deliver();
                host.suspend();
                const float rate = op & 0x20 ? in.any_float() : fuzz::sample_rates[in.byte() & 1];
                host.resume(rate, fuzz::max_block);
                break;
            }
            case 2: {  // neither MIDI (1) nor system-exclusive (6)
                const VstInt32 type = 2 + in.byte() % 7;
                host.events().other(type >= 6 ? type + 1 : type);
                break;
            }
            default:
                host.deliver();
                break;
            }
            break;
        default:  // the events so far, then a block of the usual size
            host.render(64);
            break;
        }
    }
    host.render(64);
    host.query_all();
    return 0;
}

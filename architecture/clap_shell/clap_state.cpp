// The plug-in's state through the host's streams, which may move fewer
// bytes than asked at a time.
#include <cstdint>
#include <vector>

#include "clap_extensions.h"
#include "clap_instance.h"
#include "clap_state_format.h"

namespace {

// No state of this layout comes near this; a stream that goes on is
// something else.
constexpr size_t longest_state = 1u << 24;

// [main-thread]
bool save(const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
    if (!stream || !stream->write) return false;
    const std::vector<unsigned char> bytes = clap_state_bytes(ClapInstance::of(plugin).instrument);
    for (size_t done = 0; done < bytes.size();) {
        const int64_t written = stream->write(stream, bytes.data() + done, bytes.size() - done);
        if (written <= 0 || static_cast<uint64_t>(written) > bytes.size() - done) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// [main-thread] false, and nothing changed, for bytes it cannot read
bool load(const clap_plugin_t* plugin, const clap_istream_t* stream)
{
    if (!stream || !stream->read) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (;;) {
        const int64_t got = stream->read(stream, chunk, sizeof chunk);
        if (got < 0 || static_cast<uint64_t>(got) > sizeof chunk) return false;
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > longest_state) return false;
    }
    ClapInstance& instance = ClapInstance::of(plugin);
    if (!restore_clap_state(instance.instrument, bytes.data(), bytes.size())) return false;
    instance.parameters_reloaded();
    return true;
}

}  // namespace

const clap_plugin_state_t* clap_state_extension()
{
    static const clap_plugin_state_t extension = {save, load};
    return &extension;
}

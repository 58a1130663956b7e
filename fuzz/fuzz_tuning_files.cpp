// Tuning files of any content, names and kinds (regular files, directories,
// FIFOs), read one by one and as a directory; every accepted tuning then goes
// through the tuning message handler of a polyphonic engine with notes
// sounding, as selecting it does.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "fuzz_input.h"
#include "temporary_folder.h"
#include "tuning.h"
#include "voice_invariants.h"

namespace {

std::string scratch;  // this process's directory for the files of one input

enum class Kind { file, directory, fifo };

struct Entry {
    std::string name;
    Kind kind;
    std::vector<unsigned char> content;
};

// Names from a small alphabet, so that ".syx" endings, dots and near misses
// come often; an ending of exactly ".syx" is forced on request.
std::string entry_name(uint8_t shape, fuzz::Input& in)
{
    static const char alphabet[] = "ab.syxSYX_-";
    std::string name;
    const int length = 1 + (shape >> 5);  // 1 .. 8
    for (int i = 0; i < length; ++i) name += alphabet[in.byte() % (sizeof alphabet - 1)];
    if (shape & 0x01) name += ".syx";
    return name;
}

// The name a tuning read from path must carry: cut at the last ".syx",
// then everything after the last "/".
std::string expected_name(const std::string& path)
{
    std::string stem = path;
    const size_t ending = stem.rfind(".syx");
    if (ending != std::string::npos) stem.resize(ending);
    const size_t slash = stem.rfind('/');
    return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

bool accepted_content(const std::vector<unsigned char>& c)
{
    const size_t n = c.size();
    const bool form = (n == 33 && c[4] == 0x09) || (n == 21 && c[4] == 0x08);
    return form && c[0] == 0xF0 && c[n - 1] == 0xF7 && (c[1] == 0x7E || c[1] == 0x7F) && c[3] == 0x08;
}

void check_tuning(const MTSTuning& tuning, const char* what)
{
    if (!tuning.data) {
        if (tuning.name || tuning.len != 0) fuzz::fault("%s: rejected tuning keeps a name or length", what);
        return;
    }
    if (!tuning.name || std::strchr(tuning.name, '/')) fuzz::fault("%s: bad name", what);
    const std::vector<unsigned char> bytes(tuning.data, tuning.data + tuning.len);
    if (!accepted_content(bytes)) fuzz::fault("%s: accepted a tuning that is not one", what);
}

void check_engine(const VSTPlugin& engine)
{
    for (const auto& channel : engine.vd->octave_tuning)
        for (float offset : channel)
            // The widest offsets the two forms can carry: -1 and +3 semitones.
            if (!std::isfinite(offset) || offset < -1.0f || offset > 3.0f)
                fuzz::fault("octave tuning offset %g", double{offset});
    const std::string faults = voice_record_faults(engine);
    if (!faults.empty()) fuzz::fault("voice record: %s", faults.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Removed at exit with whatever the last input left in it.
    static const TemporaryFolder folder("orvek-fuzz-files");
    scratch = folder.path().string();
    // The engine's own tuning collection: an empty directory, not the user's.
    setenv("ORVEK_HOME", scratch.c_str(), 1);
    unsetenv("HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const std::string dir = scratch + "/t";
    if (mkdir(dir.c_str(), 0700) != 0) fuzz::fault("cannot make %s", dir.c_str());

    std::vector<Entry> entries;
    const int count = in.byte() % 6;
    for (int i = 0; i < count && !in.empty(); ++i) {
        const uint8_t shape = in.byte();
        Entry entry{entry_name(shape, in), Kind::file, {}};
        if (entry.name == "." || entry.name == "..") continue;
        const int kind = (shape >> 1) & 7;
        entry.kind = kind == 6 ? Kind::directory : kind == 7 ? Kind::fifo : Kind::file;
        if (entry.kind == Kind::file) entry.content = in.bytes(in.byte() % 48);
        const std::string path = dir + "/" + entry.name;
        struct stat existing;
        if (lstat(path.c_str(), &existing) == 0) continue;  // the same name twice
        if (entry.kind == Kind::directory) {
            if (mkdir(path.c_str(), 0700) != 0) fuzz::fault("mkdir %s", path.c_str());
        } else if (entry.kind == Kind::fifo) {
            if (mkfifo(path.c_str(), 0600) != 0) fuzz::fault("mkfifo %s", path.c_str());
        } else {
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file) fuzz::fault("cannot write %s", path.c_str());
            if (!entry.content.empty()) std::fwrite(entry.content.data(), 1, entry.content.size(), file);
            std::fclose(file);
        }
        entries.push_back(std::move(entry));
    }

    // One by one: exactly the well-formed regular files are accepted, whole.
    size_t acceptable = 0;
    for (const Entry& entry : entries) {
        const std::string path = dir + "/" + entry.name;
        const MTSTuning tuning(path.c_str());
        check_tuning(tuning, path.c_str());
        const bool should = entry.kind == Kind::file && accepted_content(entry.content);
        if (should != (tuning.data != nullptr)) fuzz::fault("%s: accepted %d", path.c_str(), tuning.data != nullptr);
        if (!should) continue;
        if (static_cast<size_t>(tuning.len) != entry.content.size() ||
            std::memcmp(tuning.data, entry.content.data(), entry.content.size()) != 0)
            fuzz::fault("%s: bytes differ from the file", path.c_str());
        if (expected_name(path) != tuning.name) fuzz::fault("%s: named %s", path.c_str(), tuning.name);
        const size_t length = entry.name.size();
        if (length >= 5 && entry.name.compare(length - 4, 4, ".syx") == 0) ++acceptable;
    }

    // As a directory: the accepted ".syx" entries, sorted by name.
    const MTSTunings collection(dir.c_str());
    if (collection.entries.size() != acceptable)
        fuzz::fault("directory gave %zu tunings, not %zu", collection.entries.size(), acceptable);
    for (size_t i = 0; i < collection.entries.size(); ++i) {
        check_tuning(collection.entries[i], "directory entry");
        if (!collection.entries[i].data) fuzz::fault("directory kept a rejected tuning");
        if (i > 0 && !compareByName(collection.entries[i - 1], collection.entries[i]) &&
            std::strcmp(collection.entries[i - 1].name, collection.entries[i].name) != 0)
            fuzz::fault("directory entries out of order");
    }

    // Copies are deep and independent; self-assignment changes nothing.
    MTSTunings copy = collection;
    for (size_t i = 0; i < copy.entries.size(); ++i) {
        MTSTuning& entry = copy.entries[i];
        const MTSTuning& same = entry;
        entry = same;
        if (entry.len != collection.entries[i].len || entry.data == collection.entries[i].data ||
            std::memcmp(entry.data, collection.entries[i].data, static_cast<size_t>(entry.len)) != 0 ||
            std::strcmp(entry.name, collection.entries[i].name) != 0)
            fuzz::fault("copy of entry %zu differs", i);
    }

    // Selecting each tuning hands its bytes to the message handler.
    VSTPlugin engine(8, 44100);
    engine.running = true;
    unsigned char chord[][4] = {{0x90, 60, 100, 0}, {0x9F, 67, 90, 0}, {0x9E, 71, 80, 0}};
    for (auto& note : chord) engine.process_midi(note, 4);
    for (MTSTuning& tuning : copy.entries) {
        engine.process_sysex(tuning.data, tuning.len);
        check_engine(engine);
    }

    for (const Entry& entry : entries) {
        const std::string path = dir + "/" + entry.name;
        if (entry.kind == Kind::directory)
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
    if (rmdir(dir.c_str()) != 0) fuzz::fault("cannot remove %s", dir.c_str());
    return 0;
}

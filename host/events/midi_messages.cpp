/*
 * Reads standard MIDI files and system-exclusive files into byte messages. For a MIDI file the
 * header and chunk lengths are checked first, then a forked child runs libsmf, serialises the
 * outcome and writes it into a pipe; the parent collects the bytes, checks the exit status and
 * rebuilds the result. serialise and deserialise therefore have to agree on the order and type of
 * each field. System-exclusive files need no library and are split in this process.
 */
#include "midi_messages.h"

#include <fcntl.h>
#include <glib.h>
#include <smf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host_error.h"
#include "input_file.h"
#include "signal_cleanup.h"
#include "text.h"

namespace {

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

// libsmf reports through GLib's log; collect its words for our message
// instead of letting them reach the terminal on their own.
void collect_log(const gchar*, GLogLevelFlags, const gchar* message, gpointer user_data)
{
    auto* collected = static_cast<std::string*>(user_data);
    if (!collected->empty()) *collected += "; ";
    *collected += message ? message : "";
}

// 0x80 to 0xEF carry a channel in the low four bits; from 0xF0 on come the system messages.
bool is_channel_status(unsigned char status) { return status >= 0x80 && status < 0xF0; }

}  // namespace

namespace {

// The outcome of libsmf's reading, as the reading process hands it over.
struct Parsed {
    bool ok = false;
    std::string complaints;
    MidiFileContents contents;
};

Parsed parse_with_libsmf(const std::vector<unsigned char>& bytes)
{
    Parsed parsed;
    // The handler writes into the local parsed, so it has to be removed again before this function
    // returns.
    const GLogFunc previous = g_log_set_default_handler(collect_log, &parsed.complaints);
    std::unique_ptr<smf_t, SmfDeleter> smf(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    g_log_set_default_handler(previous, nullptr);
    if (!smf) return parsed;

    parsed.ok = true;
    parsed.contents.length_seconds = smf_get_length_seconds(smf.get());
    smf_rewind(smf.get());
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        if (smf_event_is_metadata(event) || event->midi_buffer_length <= 0) continue;
        const unsigned char* data = event->midi_buffer;
        const auto length = static_cast<size_t>(event->midi_buffer_length);
        TimedMessage message;
        message.seconds = event->time_seconds;
        if (is_channel_status(data[0]) && length <= 3) {
            message.bytes.assign(data, data + length);
        } else if (data[0] == 0xF0) {
            message.bytes.assign(data, data + length);
            // The terminator is added only when the event lacks it, so that a message runs from F0
            // to F7 without a doubled end.
            if (message.bytes.back() != 0xF7) message.bytes.push_back(0xF7);
        } else {
            continue;  // system common and real-time messages have no place in a file render
        }
        parsed.contents.messages.push_back(std::move(message));
    }
    return parsed;
}

void put(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }

// Copies the value's raw bytes, in this machine's width and byte order. That suits only trivially
// copyable types and a reader from the same build, which a forked child's parent is.
template <typename T>
void put_value(std::string& out, T value)
{
    put(out, &value, sizeof value);
}

// Each variable-length part is preceded by its size. On a 64-bit system a result without
// complaints or messages takes 25 bytes: 1 for ok, 8 for the complaint size, 8 for the length in
// seconds and 8 for the message count.
std::string serialise(const Parsed& parsed)
{
    std::string out;
    put_value(out, static_cast<unsigned char>(parsed.ok));
    put_value(out, parsed.complaints.size());
    out += parsed.complaints;
    put_value(out, parsed.contents.length_seconds);
    put_value(out, parsed.contents.messages.size());
    for (const TimedMessage& message : parsed.contents.messages) {
        put_value(out, message.seconds);
        put_value(out, message.bytes.size());
        put(out, message.bytes.data(), message.bytes.size());
    }
    return out;
}

// Takes values off a string in the order put_value and put added them. It keeps a reference, so
// the string must outlive it.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    template <typename T>
    T value()
    {
        T result{};
        take(&result, sizeof result);
        return result;
    }
    void take(void* data, size_t size)
    {
        // at_ never exceeds the string's size, so the subtraction cannot wrap, whereas at_ + size
        // could for a huge size.
        if (size > in_.size() - at_) throw std::length_error("short");
        std::memcpy(data, in_.data() + at_, size);
        at_ += size;
    }

private:
    const std::string& in_;
    size_t at_ = 0;
};

Parsed deserialise(const std::string& in)
{
    Reader reader(in);
    Parsed parsed;
    parsed.ok = reader.value<unsigned char>() != 0;
    parsed.complaints.resize(reader.value<size_t>());
    reader.take(parsed.complaints.data(), parsed.complaints.size());
    parsed.contents.length_seconds = reader.value<double>();
    const auto count = reader.value<size_t>();
    for (size_t i = 0; i < count; ++i) {
        TimedMessage message;
        message.seconds = reader.value<double>();
        message.bytes.resize(reader.value<size_t>());
        reader.take(message.bytes.data(), message.bytes.size());
        parsed.contents.messages.push_back(std::move(message));
    }
    return parsed;
}

// libsmf stops the whole process on an assertion for some damaged files, so
// it reads in a child process of its own and hands over what it found.
Parsed parse_apart(const std::vector<unsigned char>& bytes, const std::string& path)
{
    int channel[2];
    if (::pipe(channel) != 0) throw HostError("cannot read MIDI file " + quoted(path) + ": " + std::strerror(errno));
    // Flushes stdio before the fork, so that the child inherits no pending output that could
    // appear twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw HostError("cannot read MIDI file " + quoted(path) + ": " + std::strerror(errno));
    if (child == 0) {
        leave_cleanup_to_parent();
        ::close(channel[0]);
        // The library's own report of a failed assertion is not for the user.
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
        const std::string out = serialise(parse_with_libsmf(bytes));
        size_t done = 0;
        // write may take only part of the data, so done moves on by what it took. The child leaves
        // through _exit, which skips the exit handlers and static destructors copied from the
        // parent.
        while (done < out.size()) {
            const ssize_t written = ::write(channel[1], out.data() + done, out.size() - done);
            if (written <= 0) ::_exit(1);
            done += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string in;
    char buffer[65536];
    // End of file comes only once both processes have closed the write end. Reading must finish
    // before waitpid: a child with more output than the pipe holds would otherwise block in write
    // while the parent waits for its exit.
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0) {
            in.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An abort inside libsmf ends the child by a signal, so WIFEXITED is false; status 1 means
    // that its write failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw HostError("cannot read MIDI file " + quoted(path) + ": it is damaged (the MIDI library stopped on it)");
    try {
        return deserialise(in);
    } catch (const std::length_error&) {
        throw HostError("cannot read MIDI file " + quoted(path) + ": its reading was cut short");
    }
}

}  // namespace

MidiFileContents read_midi_file(const std::string& path)
{
    const std::vector<unsigned char> bytes = read_input_file(path, "cannot read MIDI file");
    // 14 bytes are the smallest header chunk: 4 for the type, 4 for the length and 6 of data.
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        throw HostError("cannot read MIDI file " + quoted(path) + ": not a standard MIDI file (no MThd header)");
    // libsmf trusts the chunk lengths and reads past the end of a file cut
    // short; the framing is checked here, the contents are libsmf's.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        // Lengths are big-endian: 00 00 00 06 in the first chunk is 6, which puts the next chunk
        // at offset 14.
        const size_t length = (size_t{bytes[at + 4]} << 24) | (size_t{bytes[at + 5]} << 16) |
                              (size_t{bytes[at + 6]} << 8) | size_t{bytes[at + 7]};
        if (length > bytes.size() - at - 8)
            throw HostError("cannot read MIDI file " + quoted(path) + ": it is cut short (a chunk of " +
                            std::to_string(length) + " bytes at offset " + std::to_string(at) + " has only " +
                            std::to_string(bytes.size() - at - 8) + ")");
        at += 8 + length;
    }
    Parsed parsed = parse_apart(bytes, path);
    if (!parsed.ok)
        throw HostError("cannot read MIDI file " + quoted(path) + ": " +
                        (parsed.complaints.empty() ? std::string("not a standard MIDI file") : parsed.complaints));
    return std::move(parsed.contents);
}

std::vector<std::vector<unsigned char>> read_sysex_file(const std::string& path)
{
    const std::vector<unsigned char> bytes = read_input_file(path, "cannot read system-exclusive file");
    std::vector<std::vector<unsigned char>> messages;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != 0xF0) {
            char where[80];
            std::snprintf(where, sizeof where, "byte 0x%02x at offset %zu is outside an F0 ... F7 message",
                          static_cast<unsigned>(bytes[i]), i);
            throw HostError("not a system-exclusive file: " + quoted(path) + ": " + where);
        }
        size_t end = i + 1;
        while (end < bytes.size() && bytes[end] < 0x80) ++end;
        // Any byte from 0x80 up stops the scan, so a second F0 or another status byte before F7 is
        // refused as well.
        if (end == bytes.size() || bytes[end] != 0xF7) {
            char where[80];
            std::snprintf(where, sizeof where, "the message at offset %zu does not end with F7", i);
            throw HostError("not a system-exclusive file: " + quoted(path) + ": " + where);
        }
        messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                              bytes.begin() + static_cast<std::ptrdiff_t>(end + 1));
        // F0 7E 7F 09 01 F7 at offset 0 has end at 5, gives six bytes and continues at 6.
        i = end + 1;
    }
    if (messages.empty()) throw HostError("not a system-exclusive file: " + quoted(path) + " is empty");
    return messages;
}

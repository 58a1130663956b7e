/*
 * Loads tuning files into objects that own a name and the raw message, and gathers a directory of
 * them into a sorted list. A file is checked by type, size and content before its name is set, so
 * name and data are either both present or both null. The directory scan relies on this: it keeps
 * only entries with data, which gives the sort names to compare.
 */
#include "tuning.h"

#include "fatal_check.h"
#include "octave_tuning_message.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t long_form_length = 33;  // the larger form, framed: two bytes per pitch class

bool read_exactly(int fd, unsigned char* buffer, size_t count)
{
    size_t received = 0;
    while (received < count) {
        // A read may return fewer bytes than asked, or be interrupted by a signal and is then
        // retried. End of file before the full count is a failure.
        const ssize_t n = ::read(fd, buffer + received, count - received);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        received += static_cast<size_t>(n);
    }
    return true;
}

// The file name without its directory, cut at the last ".syx" of the path.
std::string_view tuning_name(std::string_view path)
{
    // The ending goes first, then the directory: "/a/b.syx" becomes "/a/b" and then "b".
    const size_t ending = path.rfind(".syx");
    if (ending != std::string_view::npos) path = path.substr(0, ending);
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

}  // namespace

MTSTuning::MTSTuning(const char* path)
{
    // Looked at before opening: opening a FIFO for reading blocks, and a
    // device may act on being opened.
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return;

    // Non-blocking in case the path became a FIFO since; the size that
    // counts is the opened file's.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    // The size limit also bounds the allocation and the read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0 ||
        info.st_size > long_form_length) {
        ::close(fd);
        return;
    }

    len = static_cast<int32_t>(info.st_size);
    data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(len), 1));
    if (!data) {
        len = 0;
        ::close(fd);
        return;
    }
    const bool read_whole = read_exactly(fd, data, static_cast<size_t>(len));
    ::close(fd);
    // A file of the right size is still refused unless it holds one whole framed message.
    if (!read_whole || !is_framed_octave_tuning(data, len)) {
        std::free(data);
        data = nullptr;
        len = 0;
        return;
    }

    const std::string_view stem = tuning_name(path);
    name = static_cast<char*>(std::malloc(stem.size() + 1));
    ORVEK_CHECK(name);
    std::memcpy(name, stem.data(), stem.size());
    name[stem.size()] = '\0';
}

// The pointers start as null through their member initialisers, so the frees in the assignment do
// nothing here.
MTSTuning::MTSTuning(const MTSTuning& other)
{
    *this = other;
}

MTSTuning& MTSTuning::operator=(const MTSTuning& other)
{
    // Without this check, self-assignment would free the very buffers it is about to copy.
    if (this == &other) return *this;
    std::free(name);
    std::free(data);
    name = nullptr;
    data = nullptr;
    len = other.len;
    // A rejected tuning has no name to duplicate.
    if (other.name) {
        name = strdup(other.name);
        ORVEK_CHECK(name);
    }
    if (other.data) {
        data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(len)));
        ORVEK_CHECK(data);
        std::memcpy(data, other.data, static_cast<size_t>(len));
    }
    return *this;
}

// Being noexcept lets a growing vector move its elements, handing over the buffers instead of
// duplicating them.
MTSTuning::MTSTuning(MTSTuning&& other) noexcept
    : name(std::exchange(other.name, nullptr)),
      len(std::exchange(other.len, 0)),
      data(std::exchange(other.data, nullptr))
{
}

MTSTuning& MTSTuning::operator=(MTSTuning&& other) noexcept
{
    // Moving onto itself would otherwise free the buffers and then keep the dangling pointers.
    if (this == &other) return *this;
    std::free(name);
    std::free(data);
    name = std::exchange(other.name, nullptr);
    len = std::exchange(other.len, 0);
    data = std::exchange(other.data, nullptr);
    return *this;
}

MTSTuning::~MTSTuning()
{
    std::free(name);
    std::free(data);
}

bool compareByName(const MTSTuning& a, const MTSTuning& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

MTSTunings::MTSTunings(const char* dir)
{
    DIR* listing = ::opendir(dir);
    if (!listing) return;
    const std::string prefix = std::string(dir) + "/";
    while (const dirent* entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        // At least 5 characters rules out a bare ".syx" and keeps the subtraction from going below
        // zero.
        if (length < 5 || std::strcmp(entry->d_name + length - 4, ".syx") != 0) continue;
        MTSTuning tuning((prefix + entry->d_name).c_str());
        if (tuning.data) entries.push_back(std::move(tuning));
    }
    ::closedir(listing);
    // Directory order is unspecified, while a tuning is selected by its position in this list, so
    // sorting gives the numbers a repeatable meaning.
    std::sort(entries.begin(), entries.end(), compareByName);
}

MTSTunings* scan_tuning_directories()
{
    const char* orvek_home = std::getenv("ORVEK_HOME");
    const char* home = std::getenv("HOME");
    std::string dir = orvek_home ? std::string(orvek_home)
                      : home     ? std::string(home) + "/.orvek"
                                 : std::string(".orvek");
    dir += "/tuning";

    MTSTunings first(dir.c_str());
    // The fallback is tried when the first directory is missing, unreadable or holds no accepted
    // file, as all three give an empty list.
    if (first.entries.empty() && home)
        return new MTSTunings((std::string(home) + "/Library/Orvek/Tuning").c_str());
    return new MTSTunings(std::move(first));
}

/*
 * Creates a hidden temporary file beside the target, takes writes through its descriptor, and
 * renames it over the target on commit. Errors go through one function that throws HostError with
 * the target's name. Until the rename succeeds, destruction deletes the temporary file and leaves
 * the target as it was.
 */
#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_error.h"
#include "text.h"

namespace {

mode_t creation_mode()
{
    // The umask can only be read by setting it, so it is put back at once; 022 yields mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

AtomicFile::AtomicFile(std::string final_path, std::string what)
    : final_path_(std::move(final_path)), what_(std::move(what))
{
    struct stat info {};
    if (::stat(final_path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fail("it is a folder");

    const size_t slash = final_path_.rfind('/');
    // Keeps the trailing slash: "out/a.wav" gives the pattern "out/.a.wav.XXXXXX". Staying in one
    // folder keeps the rename within one file system.
    const std::string folder = slash == std::string::npos ? "" : final_path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_path_ : final_path_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkstemp(buffer.data());
    if (fd_ < 0) fail(std::strerror(errno));
    temp_path_ = buffer.data();
    // mkstemp makes the file private; an output gets the usual permissions.
    ::fchmod(fd_, creation_mode());
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void AtomicFile::fail(const std::string& reason) const
{
    throw HostError("cannot write " + what_ + " " + quoted(final_path_) + ": " + reason);
}

void AtomicFile::write_all(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            // Interrupted before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

void AtomicFile::commit()
{
    if (::fsync(fd_) != 0 && errno != EINVAL) fail(std::strerror(errno));
    const int fd = fd_;
    // Cleared before closing, so that the destructor cannot close the descriptor twice if close
    // fails.
    fd_ = -1;
    if (::close(fd) != 0) fail(std::strerror(errno));
    if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) fail(std::strerror(errno));
    committed_ = true;
}

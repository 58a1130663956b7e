/*
 * Reads a file to its end in blocks of 64 KiB and returns the bytes, turning a system error into a
 * HostError; an empty file gives an empty vector.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host_error.h"
#include "text.h"

std::vector<unsigned char> read_input_file(const std::string& path, const std::string& failure)
{
    const auto fail = [&](const std::string& reason) {
        return HostError(failure + " " + quoted(path) + ": " + reason);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fail(std::strerror(errno));
    struct stat info {};
    // Opening a folder for reading succeeds, so it has to be recognised here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw fail("it is a folder");
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // close may change errno, so the reason is saved first.
            const int error = errno;
            ::close(fd);
            throw fail(std::strerror(error));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

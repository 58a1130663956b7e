/*
 * Gathers output in a temporary file and delivers it in commit, so that a failure before then
 * leaves the target as it was. The constructor chooses between two ways: a regular or new file
 * gets a named temporary file beside it that is renamed over it, while standard output and other
 * special files get an unnamed one whose bytes are copied through. Both leave a descriptor in fd_,
 * which write_all or another writer such as libsndfile fills. The destructor discards whatever was
 * not committed.
 */
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_error.h"
#include "signal_cleanup.h"
#include "text.h"

namespace {

constexpr int max_link_hops = 40;
// mkstemp replaces the six X in place and needs them at the very end of the name.
constexpr const char* temporary_suffix = ".XXXXXX";

mode_t creation_mode()
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::string folder_of(const std::string& path)
{
    // The slash stays with the folder, so that folder and name join up again without a test;
    // "out.wav" has the empty folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path that does not resolve names: a dangling symbolic link is
// followed to where its target would be, so that the target is created.
std::string dangling_target(const std::string& path, const std::string& what_for)
{
    std::string current = path;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        // A name that does not exist, or is no link, is where the new file goes.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), link.data(), PATH_MAX);
        if (length < 0) return current;
        // readlink adds no terminating zero, so the length it returns bounds the text.
        const std::string text(link.data(), static_cast<size_t>(length));
        // A relative target counts from the link's own folder: /a/link pointing to b/x.wav gives
        // /a/b/x.wav.
        current = !text.empty() && text[0] == '/' ? text : folder_of(current) + text;
    }
    throw HostError(what_for + ": too many levels of symbolic links");
}

// Null means that the kind is accepted.
const char* refused_kind(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISBLK(mode)) return "it is a block device";
    return nullptr;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

OutputFile::OutputFile(std::string path, std::string what) : path_(std::move(path)), what_(std::move(what))
{
    if (path_ == "-") {
        // Asking for the flags changes nothing and fails when the descriptor is not open.
        if (::fcntl(STDOUT_FILENO, F_GETFL) < 0) fail("standard output is closed");
        if (::isatty(STDOUT_FILENO) == 1)
            throw usage_error(what_ + " \"-\": standard output is a terminal; send it to a file or a pipe");
        standard_output_ = true;
        prepare_write_through();
        return;
    }
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        if (const char* refused = refused_kind(info.st_mode)) fail(refused);
        struct stat out {};
        // A path such as /dev/stdout can lead to the same file as standard output, so device and
        // inode are compared rather than names.
        standard_output_ = ::fstat(STDOUT_FILENO, &out) == 0 && same_file(info, out);
        if (!S_ISREG(info.st_mode)) {
            target_ = path_;
            if (::access(path_.c_str(), W_OK) != 0) fail(std::strerror(errno));
            prepare_write_through();
            return;
        }
        // A rename needs write permission on the folder, not on the file, so without this test a
        // read-only file would be replaced.
        if (::access(path_.c_str(), W_OK) != 0) fail(std::strerror(errno));
        char resolved[PATH_MAX];
        // Renaming over a symbolic link would replace the link, so the path is resolved to the
        // real file first.
        if (!::realpath(path_.c_str(), resolved)) fail(std::strerror(errno));
        prepare_replacement(resolved, true, info.st_mode & 07777, info.st_uid, info.st_gid);
        return;
    }
    // A missing file is the one failure that still allows an output: the path is new or a dangling
    // link.
    if (errno != ENOENT) fail(std::strerror(errno));
    prepare_replacement(dangling_target(path_, "cannot write " + what_ + " " + quoted(path_)), false, 0, 0, 0);
}

void OutputFile::prepare_replacement(const std::string& target, bool exists, unsigned mode, unsigned owner,
                                     unsigned group)
{
    target_ = target;
    const std::string folder = folder_of(target);
    const std::string name = name_of(target);
    // The temporary name is "." + name + suffix, cut to the longest name the
    // folder takes, so that any name the folder takes can be written.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf answers -1 when it has no limit to give or fails; NAME_MAX stands in then.
    const size_t longest = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
    // With a limit of 255, the dot and the 7 characters of the suffix leave 247 bytes for the
    // name.
    const size_t room = longest - 1 - std::strlen(temporary_suffix);
    std::string pattern = folder + "." + name.substr(0, room) + temporary_suffix;
    {
        // Lives until the name has been recorded, so that a signal held back by it cannot fall
        // between making the file and remembering it.
        const SignalsHeldBack held;
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) fail(std::strerror(errno));
        temp_path_ = pattern;
        cleanup_slot_ = remember_temporary_file(temp_path_);
    }
    if (exists) {
        // Only root can hand the file back to its owner; anyone else ends up
        // owning it, as with any edit that replaces a file.
        if (::geteuid() == 0 && ::fchown(fd_, owner, group) != 0) fail(std::strerror(errno));
        ::fchmod(fd_, static_cast<mode_t>(mode));
    } else {
        // mkstemp makes the file private; a new output gets the usual permissions.
        ::fchmod(fd_, creation_mode());
    }
}

void OutputFile::prepare_write_through()
{
    through_ = true;
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/orvek-render" + temporary_suffix;
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) fail("cannot make a temporary file in " + quoted(folder_of(pattern)) + ": " + std::strerror(errno));
    // Unnamed from the start: nothing to remove however the process ends.
    ::unlink(pattern.c_str());
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) ::close(fd_);
    // After a commit the temporary name has been renamed away, and a file written through has no
    // name to remove. The slot is given up last, while the name is already gone.
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
    forget_temporary_file(cleanup_slot_);
}

void OutputFile::fail(const std::string& reason) const
{
    throw HostError("cannot write " + what_ + " " + quoted(path_) + ": " + reason);
}

void OutputFile::write_all(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

void OutputFile::copy_into_target()
{
    // The descriptor stands wherever the last write left it, so it goes back to the start before
    // copying.
    if (::lseek(fd_, 0, SEEK_SET) != 0) fail(std::strerror(errno));
    // Only "-" has no target; a path that merely leads to standard output is opened by name.
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one.
    const int out = standard_output_ && target_.empty() ? STDOUT_FILENO : ::open(target_.c_str(), O_WRONLY | O_NOCTTY);
    if (out < 0) fail(std::strerror(errno));
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(std::strerror(errno));
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) {
                const int error = errno;
                if (out != STDOUT_FILENO) ::close(out);
                fail(std::strerror(error));
            }
            done += written;
        }
    }
    // An error held over from earlier writes may show up only on closing. Standard output belongs
    // to the process and stays open.
    if (out != STDOUT_FILENO && ::close(out) != 0) fail(std::strerror(errno));
}

void OutputFile::commit()
{
    if (through_) {
        copy_into_target();
    } else {
        // The data goes to disk before the rename, so that a crash does not leave the final name
        // on incomplete contents. EINVAL means that the file does not support syncing and is let
        // pass.
        if (::fsync(fd_) != 0 && errno != EINVAL) fail(std::strerror(errno));
        const int fd = fd_;
        // Cleared before close, so that the destructor does not close the number again when close
        // fails.
        fd_ = -1;
        if (::close(fd) != 0) fail(std::strerror(errno));
        if (::rename(temp_path_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
    }
    // Reached only on success; after a throw the destructor still removes the temporary file.
    committed_ = true;
}

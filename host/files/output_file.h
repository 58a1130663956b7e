// An output that appears whole or not at all.
//
// A regular file, or a new one, is written under a temporary name beside it
// and renamed over it when complete, keeping an existing file's permissions;
// a symbolic link is followed to its target, which is replaced instead of
// the link. A character device, a FIFO or standard output ("-") is written
// through: the bytes gather in an unnamed temporary file and are copied into
// it when complete, so that the device itself is never replaced. A folder,
// a socket or a block device is refused.
#pragma once

#include <string>

class OutputFile {
public:
    // Checks the target and creates the temporary file; throws HostError
    // naming the problem. `what` names the file in messages ("output").
    OutputFile(std::string path, std::string what);
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The temporary file: readable, writable and seekable.
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }
    // True when the bytes end on the process's standard output, so that
    // nothing else may be printed there.
    bool is_standard_output() const { return standard_output_; }

    // Writes all of data; throws HostError on failure.
    void write_all(const void* data, size_t size);
    // Puts the complete file in place; throws HostError.
    void commit();

    [[noreturn]] void fail(const std::string& reason) const;

private:
    void prepare_replacement(const std::string& target, bool exists, unsigned mode, unsigned owner, unsigned group);
    void prepare_write_through();
    void copy_into_target();

    std::string path_;
    std::string what_;
    std::string target_;     // the file renamed over or written through
    std::string temp_path_;  // empty when the temporary file has no name
    int fd_ = -1;
    int cleanup_slot_ = -1;
    bool through_ = false;
    bool standard_output_ = false;
    bool committed_ = false;
};

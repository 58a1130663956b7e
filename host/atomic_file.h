// An output file that appears whole or not at all: written under a temporary
// name in the same folder, renamed over the final name only when complete.
#pragma once

#include <string>

class AtomicFile {
public:
    // Creates the temporary file; throws HostError when the folder cannot
    // take it. `what` names the file in messages ("output", "picture").
    AtomicFile(std::string final_path, std::string what);
    // Removes the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int descriptor() const { return fd_; }
    const std::string& final_path() const { return final_path_; }
    // Writes all of data; throws HostError on failure.
    void write_all(const void* data, size_t size);
    // Flushes, closes and renames over the final name; throws HostError.
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::string final_path_;
    std::string what_;
    std::string temp_path_;
    int fd_ = -1;
    bool committed_ = false;
};

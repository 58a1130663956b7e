#pragma once

// Folders for the files a test or fuzz process makes: under the temporary
// directory (TMPDIR, which the test scripts point into the build folder;
// otherwise /tmp), and always removed again, so that a run leaves nothing
// behind.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh, private folder "STEM.XXXXXX" under the temporary directory.
inline std::filesystem::path make_temporary_folder(const std::string& stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
}

// A folder from make_temporary_folder, removed with everything in it when
// the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& stem) : path_(make_temporary_folder(stem)) {}
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

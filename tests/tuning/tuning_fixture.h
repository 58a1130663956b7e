#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "temporary_folder.h"
#include "tuning.h"

namespace tuning_test {

using Bytes = std::vector<unsigned char>;

// A well-formed scale/octave tuning message: 21 bytes for form 0x08, 33 for
// form 0x09, all channels, every pitch class at 0 cents.
inline Bytes octave_message(unsigned char form, unsigned char device = 0x00)
{
    Bytes message = {0xF0, 0x7F, device, 0x08, form, 0x03, 0x7F, 0x7F};
    const int pitch_classes = 12;
    for (int i = 0; i < pitch_classes; ++i) {
        message.push_back(0x40);
        if (form == 0x09) message.push_back(0x00);
    }
    message.push_back(0xF7);
    return message;
}

inline Bytes with_byte(Bytes message, size_t index, unsigned char value)
{
    message.at(index) = value;
    return message;
}

inline Bytes tuning_bytes(const MTSTuning& tuning)
{
    if (!tuning.data) return {};
    return Bytes(tuning.data, tuning.data + tuning.len);
}

inline std::vector<std::string> names_of(const MTSTunings& tunings)
{
    std::vector<std::string> names;
    for (const MTSTuning& tuning : tunings.entries) names.emplace_back(tuning.name);
    return names;
}

// A fresh directory under the temporary directory, removed with its
// content at the end of the test.
class ScratchDir {
public:
    ScratchDir() : folder_("orvek_tuning"), root_(folder_.path().string()) {}

    std::string path(const std::string& relative = "") const
    {
        return relative.empty() ? root_ : root_ + "/" + relative;
    }

    // Writes `content` at `relative`, creating the directories on the way.
    std::string write(const std::string& relative, const Bytes& content) const
    {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
        EXPECT_TRUE(out.good()) << file;
        return file.string();
    }

    std::string make_dir(const std::string& relative) const
    {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }

private:
    TemporaryFolder folder_;
    std::string root_;
};

// Restores an environment variable when it goes out of scope.
class EnvGuard {
public:
    explicit EnvGuard(const char* variable) : variable_(variable)
    {
        if (const char* value = std::getenv(variable)) saved_ = value;
    }
    ~EnvGuard()
    {
        if (saved_)
            setenv(variable_, saved_->c_str(), 1);
        else
            unsetenv(variable_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(const char* value) const
    {
        if (value)
            setenv(variable_, value, 1);
        else
            unsetenv(variable_);
    }

private:
    const char* variable_;
    std::optional<std::string> saved_;
};

// Changes the working directory and returns to the former one at the end.
class CwdGuard {
public:
    explicit CwdGuard(const std::string& dir) : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~CwdGuard()
    {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace tuning_test

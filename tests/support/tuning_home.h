#pragma once

// Tuning files for a whole process, found through ORVEK_HOME when a module
// with voices first loads its tuning collection: HOME/tuning/NAME.syx in a
// temporary folder that goes with the object.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "temporary_folder.h"

struct TuningFile {
    std::string name;  // without ".syx"
    std::vector<unsigned char> message;
};

// A scale/octave tuning message in the 1-byte form, 21 bytes: every pitch
// class `cents` (-64 to 63) off equal temperament, on the channels whose bits
// are set in `channels` (bit n: channel n), real-time or not.
inline std::vector<unsigned char> octave_tuning_message(int cents, unsigned channels = 0xFFFF, bool real_time = true)
{
    std::vector<unsigned char> message = {0xF0,
                                          static_cast<unsigned char>(real_time ? 0x7F : 0x7E),
                                          0x00,
                                          0x08,
                                          0x08,
                                          static_cast<unsigned char>((channels >> 14) & 0x03),
                                          static_cast<unsigned char>((channels >> 7) & 0x7F),
                                          static_cast<unsigned char>(channels & 0x7F)};
    message.insert(message.end(), 12, static_cast<unsigned char>(0x40 + cents));
    message.push_back(0xF7);
    return message;
}

// Writes the files and points ORVEK_HOME at them; removes them when it goes.
class TuningHome {
public:
    explicit TuningHome(const std::vector<TuningFile>& files) : home_("orvek-tunings")
    {
        const std::filesystem::path dir = home_.path() / "tuning";
        std::filesystem::create_directory(dir);
        for (const TuningFile& file : files) {
            std::ofstream out(dir / (file.name + ".syx"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.message.data()),
                      static_cast<std::streamsize>(file.message.size()));
            if (!out) throw std::runtime_error("cannot write the tuning file " + file.name);
        }
        ::setenv("ORVEK_HOME", home_.path().c_str(), 1);
    }

    const std::filesystem::path& path() const { return home_.path(); }

private:
    TemporaryFolder home_;
};

#pragma once

// Three tuning files for the modules with voices that a test executable
// loads, found through ORVEK_HOME when a module first counts its
// parameters: set up once, before any test runs. 1 "alpha" +10 cents,
// 2 "beta" +20 cents, 3 "gamma" equal temperament; every pitch class, all
// channels, real-time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

struct ModuleTuningDirectory : ::testing::Environment {
    std::string root;
    void SetUp() override
    {
        char pattern[] = "/tmp/orvek-plugin-tunings-XXXXXX";
        root = mkdtemp(pattern);
        const std::string dir = root + "/tuning";
        mkdir(dir.c_str(), 0700);
        // gamma: equal temperament, alpha: +10 cents, beta: +20 cents.
        const char* names[] = {"gamma", "alpha", "beta"};
        for (int t = 0; t < 3; ++t) {
            unsigned char message[21] = {0xF0, 0x7F, 0x00, 0x08, 0x08, 0x03, 0x7F, 0x7F};
            for (int i = 8; i < 20; ++i) message[i] = static_cast<unsigned char>(0x40 + 10 * t);
            message[20] = 0xF7;
            std::ofstream(dir + "/" + names[t] + ".syx", std::ios::binary)
                .write(reinterpret_cast<const char*>(message), sizeof message);
        }
        setenv("ORVEK_HOME", root.c_str(), 1);
    }
};

inline const auto* const module_tunings = ::testing::AddGlobalTestEnvironment(new ModuleTuningDirectory);

#pragma once

// A TuningHome for a test executable: made before its first test, removed
// after its last. Register it at namespace scope:
//   const auto* const tunings = testing::AddGlobalTestEnvironment(new TuningHomeEnvironment({...}));

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "tuning_home.h"

class TuningHomeEnvironment : public testing::Environment {
public:
    explicit TuningHomeEnvironment(std::vector<TuningFile> files) : files_(std::move(files)) {}
    void SetUp() override { home_.emplace(files_); }
    void TearDown() override { home_.reset(); }

private:
    std::vector<TuningFile> files_;
    std::optional<TuningHome> home_;
};

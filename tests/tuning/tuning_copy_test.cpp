/*
 * Checks who owns the buffers of a tuning, and of a collection of tunings, after copying,
 * assigning and moving. The tests load files from a scratch folder, then alter or destroy the
 * source and compare what the target still holds, or compare buffer addresses to tell a copy from
 * a handover.
 */
#include "tuning_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace tuning_test {
namespace {

class TuningCopy : public testing::Test {
protected:
    // Must be declared before the paths: members are initialised in this order, and both files are
    // written into the folder.
    ScratchDir dir;
    const std::string short_path = dir.write("short.syx", octave_message(0x08, 0x01));
    const std::string long_path = dir.write("long.syx", octave_message(0x09, 0x02));
};

void expect_rejected(const MTSTuning& tuning)
{
    EXPECT_EQ(tuning.name, nullptr);
    EXPECT_EQ(tuning.len, 0);
    EXPECT_EQ(tuning.data, nullptr);
}

TEST_F(TuningCopy, CopyOwnsItsOwnNameAndData)
{
    auto original = std::make_unique<MTSTuning>(short_path.c_str());
    const MTSTuning copy(*original);

    EXPECT_NE(copy.name, original->name);
    EXPECT_NE(copy.data, original->data);
    // If the copy shared these buffers, it would now read "Xhort" and hold a changed byte.
    original->data[5] = 0x01;
    original->name[0] = 'X';
    original.reset();

    EXPECT_STREQ(copy.name, "short");
    EXPECT_EQ(tuning_bytes(copy), octave_message(0x08, 0x01));
}

TEST_F(TuningCopy, AssignmentReplacesTheTargetDeeply)
{
    MTSTuning target(short_path.c_str());
    auto source = std::make_unique<MTSTuning>(long_path.c_str());

    target = *source;
    source.reset();

    EXPECT_STREQ(target.name, "long");
    // The two-byte form takes 8 + 12 * 2 + 1 = 33 bytes, so the length must have been replaced
    // too.
    EXPECT_EQ(target.len, 33);
    EXPECT_EQ(tuning_bytes(target), octave_message(0x09, 0x02));
}

TEST_F(TuningCopy, SelfAssignmentChangesNothing)
{
    MTSTuning tuning(long_path.c_str());
    const char* name = tuning.name;
    const unsigned char* data = tuning.data;
    const MTSTuning& same = tuning;

    tuning = same;

    // Equal addresses show that the buffers were neither freed nor reallocated.
    EXPECT_EQ(tuning.name, name);
    EXPECT_EQ(tuning.data, data);
    EXPECT_EQ(tuning_bytes(tuning), octave_message(0x09, 0x02));
}

TEST_F(TuningCopy, RejectedTuningCopiesAsRejected)
{
    const MTSTuning rejected(dir.path("absent.syx").c_str());
    const MTSTuning copy(rejected);
    MTSTuning overwritten(short_path.c_str());

    // The target held a valid tuning, which it must give up entirely.
    overwritten = rejected;

    expect_rejected(copy);
    expect_rejected(overwritten);
}

TEST_F(TuningCopy, MoveHandsTheBuffersOver)
{
    MTSTuning source(short_path.c_str());
    const unsigned char* data = source.data;

    MTSTuning moved(std::move(source));
    MTSTuning target(long_path.c_str());
    target = std::move(moved);

    // The same address after a move construction and a move assignment shows that no bytes were
    // copied.
    EXPECT_EQ(target.data, data);
    EXPECT_STREQ(target.name, "short");
    // Both emptied objects must look just like a rejected tuning.
    expect_rejected(source);
    expect_rejected(moved);
}

TEST_F(TuningCopy, CollectionCopyIsDeep)
{
    auto original = std::make_unique<MTSTunings>(dir.path().c_str());
    const MTSTunings copy(*original);
    original.reset();

    // The entries are expected in name order, which makes entries[1] the short one.
    EXPECT_EQ(names_of(copy), (std::vector<std::string>{"long", "short"}));
    EXPECT_EQ(tuning_bytes(copy.entries[1]), octave_message(0x08, 0x01));
}

}  // namespace
}  // namespace tuning_test

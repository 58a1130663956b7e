/*
 * Scans scratch directories with MTSTunings and checks which entries come out, in what order and
 * with what bytes. Each test writes its files first, because the constructor is what reads the
 * directory. The names are then compared in stored order, so one vector comparison covers both
 * selection and sorting.
 */
#include "tuning_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuning_test {
namespace {

TEST(TuningDirectory, AcceptsOnlyLowerCaseSyxEndingAndSortsByName)
{
    ScratchDir dir;
    // b is written before a, and the device bytes differ, so creation order cannot pass for
    // sorting and a name paired with the wrong data shows up.
    dir.write("b.syx", octave_message(0x08, 0x0B));
    dir.write("a.syx", octave_message(0x09, 0x0A));
    dir.write("c.SYX", octave_message(0x08, 0x0C));

    const MTSTunings tunings(dir.path().c_str());

    ASSERT_EQ(names_of(tunings), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tuning_bytes(tunings.entries[0]), octave_message(0x09, 0x0A));
    EXPECT_EQ(tuning_bytes(tunings.entries[1]), octave_message(0x08, 0x0B));
}

TEST(TuningDirectory, OrderIsByteWise)
{
    ScratchDir dir;
    // In byte order digits come before capitals, then underscore, then small letters: "10"
    // precedes "9" because '1' is below '9', and "a" precedes its extensions "a_" and "ab".
    for (const char* name : {"b", "ab", "a_", "a", "_z", "B", "9", "10"})
        dir.write(std::string(name) + ".syx", octave_message(0x08));

    const MTSTunings tunings(dir.path().c_str());

    EXPECT_EQ(names_of(tunings),
              (std::vector<std::string>{"10", "9", "B", "_z", "a", "a_", "ab", "b"}));
}

TEST(TuningDirectory, EntryNameMustBeSomethingFollowedByDotSyx)
{
    ScratchDir dir;
    for (const char* name : {"x.syx", ".syx", "syx", "x.SYX", "x.Syx", "x.syx~", "x.syxx",
                             "xsyx", "x.sy", "x.syx.txt"})
        dir.write(name, octave_message(0x08));

    const MTSTunings tunings(dir.path().c_str());

    EXPECT_EQ(names_of(tunings), (std::vector<std::string>{"x"}));
}

TEST(TuningDirectory, RejectedFilesAreDropped)
{
    ScratchDir dir;
    dir.write("good.syx", octave_message(0x08));
    dir.write("empty.syx", {});
    // Byte 4 is the form; 0x09 calls for 33 bytes, but this message has 21.
    dir.write("wrong.syx", with_byte(octave_message(0x08), 4, 0x09));

    const MTSTunings tunings(dir.path().c_str());

    EXPECT_EQ(names_of(tunings), (std::vector<std::string>{"good"}));
}

TEST(TuningDirectory, DirectoryThatCannotBeOpenedGivesNothing)
{
    ScratchDir dir;
    const std::string file = dir.write("not_a_dir", octave_message(0x08));

    for (const std::string& path : {dir.path("absent"), file}) {
        const MTSTunings tunings(path.c_str());
        EXPECT_TRUE(tunings.entries.empty()) << path;
    }
}

TEST(TuningDirectory, TrailingSlashInDirectoryIsHarmless)
{
    ScratchDir dir;
    dir.write("t/s.syx", octave_message(0x08));

    const MTSTunings tunings((dir.path("t") + "/").c_str());

    EXPECT_EQ(names_of(tunings), (std::vector<std::string>{"s"}));
}

}  // namespace
}  // namespace tuning_test

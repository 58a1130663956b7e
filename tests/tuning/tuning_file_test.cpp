/*
 * Loads single files with MTSTuning and checks the outcome: either the whole message is kept under
 * a name cut from the path, or the object stays empty. Two parameterized tables cover the accepted
 * byte layouts and the naming; the plain tests cover files that are missing, unreadable, oversized
 * or not regular. Some cases are repeated through an MTSTunings scan, so that loading one file and
 * scanning its directory have to agree.
 */
#include "tuning_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuning_test {
namespace {

struct FileForm {
    const char* label;
    Bytes content;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the label instead of the
// raw bytes of the struct.
void PrintTo(const FileForm& param, std::ostream* out) { *out << param.label; }

Bytes short_message_with_extra_byte()
{
    Bytes message = octave_message(0x08);
    // Inserting before the end keeps 0xF7 last, so at 22 bytes only the length is wrong.
    message.insert(message.end() - 1, 0x40);
    return message;
}

Bytes short_message_missing_a_byte()
{
    Bytes message = octave_message(0x08);
    // Removes the last tuning byte rather than 0xF7, leaving 20 bytes with the right first and
    // last byte.
    message.erase(message.end() - 2);
    return message;
}

Bytes two_messages()
{
    Bytes messages = octave_message(0x08);
    const Bytes second = octave_message(0x08);
    // 21 + 21 bytes: the file begins with 0xF0 and ends with 0xF7, so checks of the two ends alone
    // would accept it.
    messages.insert(messages.end(), second.begin(), second.end());
    return messages;
}

Bytes one_megabyte_starting_with_a_message()
{
    Bytes content = octave_message(0x08);
    // The header of a short message stays in front and 0xF7 is put back at the end, so only the
    // size of 1,048,576 bytes gives the file away.
    content.resize(1 << 20, 0x40);
    content.back() = 0xF7;
    return content;
}

// Many rejected rows spoil one property of an otherwise valid message, so a dropped check fails
// under its own label. Device, mask and tuning bytes are free: the third row changes all three and
// is still accepted.
const FileForm file_forms[] = {
    {"short_form_real_time", octave_message(0x08), true},
    {"short_form_non_real_time", with_byte(octave_message(0x08), 1, 0x7E), true},
    {"short_form_any_device_mask_and_bytes",
     with_byte(with_byte(octave_message(0x08, 0x55), 5, 0x7F), 10, 0x00), true},
    {"long_form", octave_message(0x09), true},
    {"long_form_non_real_time", with_byte(octave_message(0x09), 1, 0x7E), true},
    {"short_length_with_long_form_id", with_byte(octave_message(0x08), 4, 0x09), false},
    {"long_length_with_short_form_id", with_byte(octave_message(0x09), 4, 0x08), false},
    {"length_22", short_message_with_extra_byte(), false},
    {"length_20", short_message_missing_a_byte(), false},
    {"last_byte_not_F7", with_byte(octave_message(0x08), 20, 0xF0), false},
    {"first_byte_not_F0", with_byte(octave_message(0x08), 0, 0xF1), false},
    {"second_byte_7D", with_byte(octave_message(0x08), 1, 0x7D), false},
    {"second_byte_00", with_byte(octave_message(0x09), 1, 0x00), false},
    {"single_note_tuning_change", with_byte(octave_message(0x08), 4, 0x02), false},
    {"fourth_byte_not_08", with_byte(octave_message(0x08), 3, 0x04), false},
    {"empty", {}, false},
    {"single_byte", {0xF0}, false},
    {"two_messages_in_one_file", two_messages(), false},
    {"one_megabyte", one_megabyte_starting_with_a_message(), false},
};

class TuningFileForm : public testing::TestWithParam<FileForm> {};

TEST_P(TuningFileForm, IsAcceptedWholeOrRejectedEmpty)
{
    const FileForm& form = GetParam();
    ScratchDir dir;
    const std::string path = dir.write("scale.syx", form.content);

    const MTSTuning tuning(path.c_str());
    if (form.accepted) {
        ASSERT_NE(tuning.name, nullptr);
        EXPECT_STREQ(tuning.name, "scale");
        EXPECT_EQ(tuning_bytes(tuning), form.content);
    } else {
        EXPECT_EQ(tuning.name, nullptr);
        EXPECT_EQ(tuning.len, 0);
        EXPECT_EQ(tuning.data, nullptr);
    }

    const MTSTunings scanned(dir.path().c_str());
    ASSERT_EQ(scanned.entries.size(), form.accepted ? 1u : 0u);
    if (form.accepted) {
        EXPECT_EQ(tuning_bytes(scanned.entries[0]), form.content);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, TuningFileForm, testing::ValuesIn(file_forms),
                         [](const testing::TestParamInfo<FileForm>& param_info) {
                             return std::string(param_info.param.label);
                         });

struct NameCase {
    const char* label;
    const char* file;   // written under the scratch directory
    const char* given;  // path handed to MTSTuning, relative to the scratch directory
    const char* name;
};

void PrintTo(const NameCase& param, std::ostream* out) { *out << param.label; }

// The name is cut at the last ".syx", wherever it stands: "a.syx.syx" gives "a.syx" and
// "b.syx.bak" gives "b". Without one, the whole file name stays.
const NameCase name_cases[] = {
    {"plain", "werck.syx", "werck.syx", "werck"},
    {"spaces_and_digits", "Kirnberger 3.syx", "Kirnberger 3.syx", "Kirnberger 3"},
    {"last_ending_is_cut", "a.syx.syx", "a.syx.syx", "a.syx"},
    {"cut_before_a_later_suffix", "b.syx.bak", "b.syx.bak", "b"},
    {"no_ending_keeps_file_name", "meantone", "meantone", "meantone"},
    {"nested_directories", "x/y/z.syx", "x/y/z.syx", "z"},
    {"doubled_slash", "d/e.syx", "d//e.syx", "e"},
};

class TuningName : public testing::TestWithParam<NameCase> {};

TEST_P(TuningName, IsTheFileNameWithoutDirectoryAndEnding)
{
    const NameCase& form = GetParam();
    ScratchDir dir;
    dir.write(form.file, octave_message(0x08));

    const MTSTuning absolute(dir.path(form.given).c_str());
    ASSERT_NE(absolute.name, nullptr);
    EXPECT_STREQ(absolute.name, form.name);

    // Declared after dir, so the working directory is left before ScratchDir removes it.
    const CwdGuard inside(dir.path());
    const MTSTuning relative(form.given);
    ASSERT_NE(relative.name, nullptr);
    EXPECT_STREQ(relative.name, form.name);
}

INSTANTIATE_TEST_SUITE_P(Paths, TuningName, testing::ValuesIn(name_cases),
                         [](const testing::TestParamInfo<NameCase>& param_info) {
                             return std::string(param_info.param.label);
                         });

TEST(TuningFile, MissingFileOrDirectoryIsRejected)
{
    ScratchDir dir;
    const std::string folder = dir.make_dir("folder.syx");

    for (const std::string& path : {dir.path("absent.syx"), folder}) {
        const MTSTuning tuning(path.c_str());
        EXPECT_EQ(tuning.name, nullptr) << path;
        EXPECT_EQ(tuning.len, 0) << path;
        EXPECT_EQ(tuning.data, nullptr) << path;
    }
}

TEST(TuningFile, UnreadableFileIsRejected)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ScratchDir dir;
    const std::string path = dir.write("locked.syx", octave_message(0x08));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);

    const MTSTuning tuning(path.c_str());
    EXPECT_EQ(tuning.data, nullptr);
    EXPECT_EQ(tuning.len, 0);
}

// A size that does not fit the 32-bit length must not wrap round to an
// accepted one: 2^32 + 21 bytes that start with a whole short message.
TEST(TuningFile, HugeFileIsRejectedByItsSize)
{
    ScratchDir dir;
    const std::string path = dir.write("huge.syx", octave_message(0x08));
    const off_t huge = (off_t{1} << 32) + 21;
    // Extending with truncate leaves a hole, so four gigabytes need not be written; a file system
    // that refuses makes the test skip.
    if (truncate(path.c_str(), huge) != 0) GTEST_SKIP() << "no sparse files here";

    const MTSTuning tuning(path.c_str());
    EXPECT_EQ(tuning.data, nullptr);
    EXPECT_EQ(tuning.len, 0);
    EXPECT_TRUE(MTSTunings(dir.path().c_str()).entries.empty());
}

// A FIFO opened for reading would block until a writer comes; entries that
// are not regular files must be skipped unopened.
TEST(TuningFile, EntriesThatAreNotRegularFilesAreSkippedWithoutBlocking)
{
    ScratchDir dir;
    const std::string fifo = dir.path("pipe.syx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dir.write("folder.syx/inner.syx", octave_message(0x08));
    // Reading /dev/zero never reaches an end, so the entry must be refused by the type of the
    // link's target.
    ASSERT_EQ(symlink("/dev/zero", dir.path("zero.syx").c_str()), 0);
    const std::string outside = dir.write("elsewhere/real", octave_message(0x09));
    // A link to a regular file counts, and the entry is named after the link, not after the
    // target.
    ASSERT_EQ(symlink(outside.c_str(), dir.path("linked.syx").c_str()), 0);
    dir.write("plain.syx", octave_message(0x08));

    // Runs on another thread so that this one can keep time. dir is captured by reference, which
    // holds because it is declared before the future and so outlives it.
    auto scan = std::async(std::launch::async, [&dir] { return MTSTunings(dir.path().c_str()); });
    if (scan.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Let a blocked reader through so that the failure is reported.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when no reader is at the FIFO. If it succeeds, the
        // blocked reader is released, and closing gives it an end of file.
        if (writer >= 0) close(writer);
        ADD_FAILURE() << "scanning blocked on the FIFO";
    }
    // Reached after a timeout as well, since ADD_FAILURE does not end the test; get waits for the
    // thread.
    const MTSTunings tunings = scan.get();
    EXPECT_EQ(names_of(tunings), (std::vector<std::string>{"linked", "plain"}));
}

}  // namespace
}  // namespace tuning_test

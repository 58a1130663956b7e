// Where orvek-render writes: what is not a regular file is written through,
// never replaced; an existing file keeps its permissions; a symbolic link
// stays a link and its target gets the output; "-" is standard output.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "host_run.h"

namespace {

// Rendered at the host's default 48000 Hz, 0.1 s with no tail makes 4800 frames. The list names no
// output, so each test adds its own paths after these options.
const std::vector<std::string> short_note{"-q", "--set", "gate=1", "-t", "0.1", "--tail", "0"};

// The first list is taken by value: the new arguments go onto a copy, and the shared short_note
// stays as it is for the next test.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Uses lstat, not stat, so a symbolic link is reported as a link and not as the file it points to.
// A missing path gives 0, which equals none of the S_IF kinds, so a comparison with one fails.
mode_t kind_of(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// The length is compared first, which keeps the end of the copied range inside bytes; output that
// is empty or too short answers false.
bool starts_with(const std::vector<unsigned char>& bytes, const std::string& text)
{
    return bytes.size() >= text.size() && std::string(bytes.begin(), bytes.begin() + static_cast<long>(text.size())) == text;
}

TEST(OutputTarget, FifoIsWrittenThroughAndStaysAFifo)
{
    TempDir dir;
    // The FIFOs must exist before the host runs, so that it finds something other than a regular
    // file at each output path.
    for (const char* name : {"sound.wav", "picture.png", "preset.fxp"}) ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    // Each row is one kind of output with the bytes its data must begin with. In "\x89PNG" the hex
    // escape ends at P, which is no hex digit, so the text is four bytes long.
    for (const auto& [fifo, arguments, magic] :
         std::vector<std::tuple<std::string, std::vector<std::string>, std::string>>{
             {"sound.wav", with(short_note, {dir / "sound.wav"}), "RIFF"},
             {"picture.png", with(short_note, {"--plot", dir / "picture.png"}), "\x89PNG"},
             {"preset.fxp", {"--save-preset", dir / "preset.fxp"}, "CcnK"}}) {
        RunResult result;
        // The host runs inside the callback, while the FIFO has a reader; result is captured by
        // reference because only the bytes are returned.
        const std::vector<unsigned char> bytes = read_fifo_during(dir / fifo, [&] { result = run_host(arguments); });
        EXPECT_EQ(result.status, 0) << fifo << ": " << result.err;
        EXPECT_EQ(kind_of(dir / fifo), static_cast<mode_t>(S_IFIFO)) << fifo << " was replaced";
        EXPECT_TRUE(starts_with(bytes, magic)) << fifo << ": " << bytes.size() << " bytes";
    }
    // Just the three FIFOs remain: a temporary file left in the folder would be a fourth entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3);
}

// As root a replaced device would be a disaster (/dev/null made an ordinary
// file); a node of the null device made here shows it without the risk.
TEST(OutputTarget, DeviceIsWrittenThroughAndStaysADevice)
{
    // GTEST_SKIP returns from the test, so mknod below is reached only as root.
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    TempDir dir;
    for (const char* name : {"sound.wav", "picture.png", "preset.fxp"})
        ASSERT_EQ(::mknod((dir / name).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    // One run writes all three outputs. The null device discards what it is given, so the exit
    // status and the kind of each node are what can be checked.
    const RunResult result = run_host(
        with(short_note, {"--plot", dir / "picture.png", "--save-preset", dir / "preset.fxp", dir / "sound.wav"}));
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* name : {"sound.wav", "picture.png", "preset.fxp"})
        EXPECT_EQ(kind_of(dir / name), static_cast<mode_t>(S_IFCHR)) << name << " was replaced";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3);
}

TEST(OutputTarget, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    // None of these is 0644, the mode a new file usually gets under umask 022, so an output
    // created afresh without taking over the old mode would show.
    for (const mode_t mode : {0600, 0640, 0755}) {
        write_bytes(dir / "a.wav", {'o', 'l', 'd'});
        ASSERT_EQ(::chmod((dir / "a.wav").c_str(), mode), 0);
        ASSERT_EQ(run_host(with(short_note, {dir / "a.wav"})).status, 0);
        struct stat info {};
        ASSERT_EQ(::stat((dir / "a.wav").c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions with the set-id and sticky
        // bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
        // Three bytes of text are no sound file, so reading two channels shows that the old
        // content is gone.
        EXPECT_EQ(read_sound(dir / "a.wav").channels, 2);
    }
}

TEST(OutputTarget, SymbolicLinkStaysALinkAndItsTargetIsWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    write_bytes(dir / "real/a.wav", {'o', 'l', 'd'});
    // A relative target is resolved from the link's own folder, not from the working folder, so
    // this one means real/a.wav inside dir.
    std::filesystem::create_symlink("real/a.wav", dir / "link.wav");
    // This target does not exist yet: the host has to create real/new.wav through the link.
    std::filesystem::create_symlink("real/new.wav", dir / "dangling.wav");
    for (const char* link : {"link.wav", "dangling.wav"}) {
        const RunResult result = run_host(with(short_note, {dir / link}));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(kind_of(dir / link), static_cast<mode_t>(S_IFLNK)) << link << " was replaced";
    }
    EXPECT_EQ(read_sound(dir / "real/a.wav").rate, 48000);
    EXPECT_EQ(read_sound(dir / "real/new.wav").rate, 48000);
    // Only a.wav and new.wav may be here; a temporary file left beside a link's target would be a
    // third entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), std::filesystem::directory_iterator()), 2);
}

// The sound alone on standard output, the summary on standard error.
TEST(OutputTarget, StandardOutputTakesTheSoundAndNothingElse)
{
    TempDir dir;
    // short_note is not used because its -q would silence the summary checked below. "-" has no
    // extension to choose a format by, hence -f flac.
    const RunResult result = run_host({"--set", "gate=1", "-t", "0.1", "--tail", "0", "-f", "flac", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("rendered 0.100 s at 48000 Hz to - (24-bit FLAC)"), std::string::npos) << result.err;
    // read_sound takes a path, so the captured bytes go through a file.
    write_bytes(dir / "out.flac", std::vector<unsigned char>(result.out.begin(), result.out.end()));
    const Sound sound = read_sound(dir / "out.flac");
    EXPECT_EQ(sound.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(sound.frames(), 4800);

    const RunResult wav = run_host({"--set", "gate=1", "-t", "0.1", "--tail", "0", "-"});
    ASSERT_EQ(wav.status, 0) << wav.err;
    // rfind with position 0 can match only at the very start: it gives 0 when the output begins
    // with RIFF and npos otherwise. Without -f, "-" thus gets a WAV file.
    EXPECT_EQ(wav.out.rfind("RIFF", 0), 0u);
}

}  // namespace

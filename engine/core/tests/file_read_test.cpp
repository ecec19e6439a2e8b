/*
 * Checks reading whole files under a size limit, with most of the work in a table of things a path
 * can lead to. Each row builds its own object in a fresh folder, and one loop reads it and
 * compares either the bytes or the fault, reason and message. Two further tests cover what the
 * table leaves out: a file without read permission, and a large file handed out in pieces.
 */
#include "engine/core/file_read.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/tests/support/ordinary_user.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
// are there for the next reader.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The path "settings.ron" in `dir` after writing `bytes` to it.
fs::path file_with(const fs::path& dir, const std::string& bytes) {
    write(dir / "settings.ron", bytes);
    return dir / "settings.ron";
}

// A row with `bytes` expects success, and its `fault` and `reason` are not looked at; a row with
// `std::nullopt` expects an error that matches both.
struct Case {
    const char* what;
    /// Makes the thing to read in a fresh folder; gives its path.
    std::function<fs::path(const fs::path&)> make;
    // Inclusive: with a limit of 4, "1234" is read and "12345" is refused.
    std::uint64_t limit;
    /// The bytes read, or else the fault and the reason.
    std::optional<std::string> bytes;
    FileReadFault fault = FileReadFault::Failed;
    const char* reason = "";
};

TEST(ReadWholeFile, ReadsOnlyRegularFilesWithinTheLimit) {
    // A path that runs through a plain file counts as `Missing`, like one with nothing at its end,
    // and only the reason tells them apart. Links are followed, so a link is judged by what it
    // points to.
    const Case cases[] = {
        {"a file", [](const fs::path& d) { return file_with(d, "hello"); }, 16, "hello"},
        {"an empty file", [](const fs::path& d) { return file_with(d, ""); }, 16, ""},
        {"a file at the limit", [](const fs::path& d) { return file_with(d, "1234"); }, 4,
         "1234"},
        {"nothing", [](const fs::path& d) { return d / "settings.ron"; }, 16, std::nullopt,
         FileReadFault::Missing, "No such file or directory"},
        {"a file under a file",
         [](const fs::path& d) { return file_with(d, "") / "session.ron"; }, 16, std::nullopt,
         FileReadFault::Missing, "Not a directory"},
        {"a file past the limit", [](const fs::path& d) { return file_with(d, "12345"); }, 4,
         std::nullopt, FileReadFault::TooLarge, "it is larger than 4 bytes"},
        {"a big file", [](const fs::path& d) { return file_with(d, std::string(3 << 20, 'x')); },
         file_limits::small_text, std::nullopt, FileReadFault::TooLarge,
         "it is larger than 1 MiB"},
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "settings.ron");
             return d / "settings.ron";
         },
         16, std::nullopt, FileReadFault::NotAFile, "it is a folder"},
        // NOTE: a FIFO without a writer would block an ordinary open forever.
        {"a FIFO",
         [](const fs::path& d) {
             // `EXPECT_EQ` and not `ASSERT_EQ`, since a fatal assertion returns without a value
             // and would not compile in a lambda that returns a path.
             EXPECT_EQ(::mkfifo((d / "settings.ron").c_str(), 0600), 0);
             return d / "settings.ron";
         },
         16, std::nullopt, FileReadFault::NotAFile, "it is a FIFO, not a file"},
        // NOTE: read as a stream, /dev/zero never ends.
        {"a link to /dev/zero",
         [](const fs::path& d) {
             fs::create_symlink("/dev/zero", d / "settings.ron");
             return d / "settings.ron";
         },
         file_limits::small_text, std::nullopt, FileReadFault::NotAFile,
         "it is a device, not a file"},
        {"a link to a folder",
         [](const fs::path& d) {
             // The link points back to the folder that holds it, which saves making a second one.
             fs::create_directory_symlink(d, d / "settings.ron");
             return d / "settings.ron";
         },
         16, std::nullopt, FileReadFault::NotAFile, "it is a folder"},
    };
    for (const Case& c : cases) {
        // New for every row, because the rows all use the name `settings.ron` and would otherwise
        // meet each other's leftovers.
        TempDir dir;
        const fs::path path = c.make(dir.path());
        std::expected<std::string, FileReadError> read = read_whole_file(path, c.limit);
        if (c.bytes) {
            ASSERT_TRUE(read) << c.what << ": " << read.error().message;
            EXPECT_EQ(*read, *c.bytes) << c.what;
            // A successful result holds no error, so the checks below must not be reached.
            continue;
        }
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error().fault, c.fault) << c.what;
        EXPECT_EQ(read.error().reason, c.reason) << c.what;
        // The message is the path and the reason put together, so callers can show it alone.
        EXPECT_EQ(read.error().message,
                  "couldn't read " + path.string() + ": " + std::string(c.reason))
            << c.what;
    }
}

TEST(ReadWholeFile, RefusesAFileItsUserMayNotRead) {
    TempDir dir;
    test::open_to_everyone(dir.path(), dir.path());
    const fs::path path = dir / "session.ron";
    write(path, "(token: \"x\")");
    // With no permission bits set, even the owner is refused. Root is not bound by them, hence the
    // switch to an ordinary user, which comes after the setup.
    fs::permissions(path, fs::perms::none);
    test::AsOrdinaryUser ordinary;
    std::expected<std::string, FileReadError> read = read_whole_file(path, 64);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().fault, FileReadFault::Denied);
    EXPECT_EQ(read.error().reason, "Permission denied");
}

TEST(ReadWholeFile, HandsOutLargeFilesPieceByPieceInOrder) {
    TempDir dir;
    std::string bytes;
    // 5 << 19 is 2,621,440 bytes, or 2.5 MiB.
    for (int i = 0; i < (5 << 19); ++i) {
        // As 7 is odd, the low byte of `i * 7` takes all 256 values in turn, so NULs and line ends
        // are among the data and must come through unchanged.
        bytes.push_back(static_cast<char>(i * 7));
    }
    write(dir / "game.exe", bytes);
    std::string seen;
    std::size_t pieces = 0;
    // The limit equals the file's size, the largest file it still admits; the last check lowers it
    // by one byte and expects `TooLarge`.
    std::expected<std::uint64_t, FileReadError> total = read_file_in_pieces(
        dir / "game.exe", bytes.size(), [&](std::span<const std::uint8_t> piece) {
            seen.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            ++pieces;
        });
    ASSERT_TRUE(total) << total.error().message;
    EXPECT_EQ(*total, bytes.size());
    EXPECT_EQ(seen, bytes);
    // Three pieces fit a size of 1 MiB each: two full ones and a last one of half that. A change
    // of the piece size may need a new number here.
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(read_whole_file_bytes(dir / "game.exe", bytes.size() - 1).error().fault,
              FileReadFault::TooLarge);
}

}  // namespace
}  // namespace vornhall

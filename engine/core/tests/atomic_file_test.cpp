/*
 * Checks atomic file replacement and the creation of parent folders against the real file system,
 * each test in its own temporary folder. The tests look at what a later reader would find: the
 * content, the permission bits and, in several of them, the full list of entries, which would
 * reveal a leftover temporary. Where a write is made to fail over an existing target, the old
 * state must survive it.
 */
#include "engine/core/atomic_file.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/tests/support/file_size_limit.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// Set-user-ID, set-group-ID and sticky stay in the result, so an unexpected one of them fails the
// comparison too. A link is followed to its target.
fs::perms permission_bits(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

TEST(WriteFileAtomic, CreatesAndReplacesWholeFilesLeavingNoTemporaries) {
    TempDir dir;
    const fs::path file = dir / "settings.ron";
    ASSERT_TRUE(write_file_atomic(file, "a long first version\n").has_value());
    EXPECT_EQ(read_file(file), "a long first version\n");
    // This puts 5 bytes over 21, and the next write puts none over 5, so content written over the
    // old bytes without cutting the file off would leave a tail behind.
    ASSERT_TRUE(write_file_atomic(file, "short").has_value());
    EXPECT_EQ(read_file(file), "short");
    ASSERT_TRUE(write_file_atomic(file, "").has_value());
    EXPECT_EQ(read_file(file), "");
    const std::vector<std::uint8_t> binary = {0, 1, 2, 0xff, 0};
    ASSERT_TRUE(write_file_atomic(file, binary).has_value());
    // The explicit length is needed because the bytes start with a NUL, where a plain literal
    // would end and give an empty string.
    EXPECT_EQ(read_file(file), std::string("\0\1\2\xff\0", 5));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.ron"});
}

TEST(WriteFileAtomic, SetsExactlyTheRequestedPermissions) {
    TempDir dir;
    // This umask takes every group and other bit from a newly created file. The 0600 request would
    // come out the same regardless, but the default of 0644 would shrink to 0600 if the mode were
    // only passed at creation.
    const mode_t old_umask = ::umask(0077);
    const fs::path file = dir / "session.ron";
    auto written = write_file_atomic(file, "token", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(permission_bits(file), fs::perms::owner_read | fs::perms::owner_write);
    // The default is rw-r--r-- whatever the umask says, also when replacing a 0600 file.
    ASSERT_TRUE(write_file_atomic(file, "token").has_value());
    ::umask(old_umask);
    EXPECT_EQ(permission_bits(file), default_file_permissions);
}

TEST(WriteFileAtomic, FailsWithoutTouchingATargetThatIsAFolder) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    // A file inside makes the folder non-empty, and its content shows afterwards that the folder
    // was neither replaced nor emptied.
    ASSERT_TRUE(write_file_atomic(dir / "taken" / "inner", "keep").has_value());
    auto written = write_file_atomic(dir / "taken", "data");
    ASSERT_FALSE(written.has_value());
    EXPECT_NE(written.error().find("taken"), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(read_file(dir / "taken" / "inner"), "keep");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken"});
}

TEST(WriteFileAtomic, FailsInAMissingFolderOrWithoutAFileName) {
    TempDir dir;
    EXPECT_FALSE(write_file_atomic(dir / "missing" / "file", "data").has_value());
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // Joining an empty name leaves a path that ends in a separator, so it has no file name.
    EXPECT_FALSE(write_file_atomic(dir.path() / "", "data").has_value());
    EXPECT_FALSE(write_file_atomic(dir / "..", "data").has_value());
}

TEST(WriteFileAtomic, AFailedWriteLeavesTheOldContent) {
    TempDir dir;
    const fs::path file = dir / "cache.bin";
    ASSERT_TRUE(write_file_atomic(file, "old content").has_value());
    // Declared outside the block so that the result outlives the size limit, which must be gone
    // before the checks below run.
    std::expected<void, std::string> written;
    {
        test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.is_set());
        // 100,000 bytes against a limit of 4096: the write starts but cannot finish, so the
        // failure comes after a temporary may already hold data.
        written = write_file_atomic(file, std::string(100'000, 'x'));
    }
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(read_file(file), "old content");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"cache.bin"});
}

TEST(WriteFileAtomic, FailsInAFolderItCannotWriteTo) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    TempDir dir;
    const fs::path file = dir / "hero.ron";
    ASSERT_TRUE(write_file_atomic(file, "old").has_value());
    // The file itself stays writable, so overwriting it in place would succeed. What is refused is
    // making or renaming entries in the folder.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write_file_atomic(file, "new").has_value());
    // Write permission has to come back before the folder's entries can be removed again.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(read_file(file), "old");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"hero.ron"});
}

TEST(WriteFileAtomic, RemovesOnlyItsOwnTemporariesOnceTheyAreStale) {
    TempDir dir;
    // The two ages lie well to either side of the staleness threshold, so the test holds for any
    // threshold between 5 seconds and 5 minutes.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const auto just_now = fs::file_time_type::clock::now() - std::chrono::seconds(5);
    struct Left {
        std::string name;
        fs::file_time_type written;
        bool is_removed;
    };
    const Left left[] = {
        {".session.tmp-Ab3dE9", long_ago, true},    // a save killed before its rename
        {".session.tmp-Zz0000", just_now, false},   // may be a concurrent save's live file
        {".guest.tmp-Ab3dE9", long_ago, false},     // another target's
        {".session.tmp-Ab3dE", long_ago, false},    // not a name mkostemp makes
        {".session.tmp-Ab3dE99", long_ago, false},  // not a name mkostemp makes
        {"session.tmp-Ab3dE9", long_ago, false},    // not hidden, so not ours
    };
    for (const Left& file : left) {
        test::write_file(dir / file.name, "cut off");
        // Set after the content, since writing would move the time back to now.
        fs::last_write_time(dir / file.name, file.written);
    }
    // "folder" has six letters, so this name fits the pattern of a temporary and its age is past
    // the threshold; only its being a folder spares it.
    fs::create_directory(dir / ".session.tmp-folder");
    fs::last_write_time(dir / ".session.tmp-folder", long_ago);

    ASSERT_TRUE(write_file_atomic(dir / "session", "token").has_value());
    for (const Left& file : left) {
        EXPECT_EQ(fs::exists(dir / file.name), !file.is_removed) << file.name;
    }
    EXPECT_TRUE(fs::is_directory(dir / ".session.tmp-folder"));
    EXPECT_EQ(read_file(dir / "session"), "token");
}

TEST(CreateParentDirs, CreatesMissingFoldersAndRefusesFilesInTheWay) {
    TempDir dir;
    const fs::path file = dir / "a" / "b" / "c" / "client.log";
    ASSERT_TRUE(create_parent_dirs(file).has_value());
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(create_parent_dirs(file).has_value());
    EXPECT_TRUE(create_parent_dirs("relative-file-without-folder").has_value());
    ASSERT_TRUE(write_file_atomic(dir / "plain", "x").has_value());
    // Here a folder would have to be made below a plain file; in the next line the plain file
    // itself stands where the parent should be.
    EXPECT_FALSE(create_parent_dirs(dir / "plain" / "inner" / "file").has_value());
    EXPECT_FALSE(create_parent_dirs(dir / "plain" / "file").has_value());
}

}  // namespace
}  // namespace vornhall

// The atomic writer's calls, as the C library sees them: the temporary is created exclusively,
// written, flushed, moved over the target, and the folder flushed, in that order; new folders
// are flushed into their parents.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/atomic_file.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "tests/fault/fault_injection.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

/// "{call} {path relative to `base`}" per traced call, with a temporary's random letters shown
/// as "XXXXXX" and an exclusive open marked "open!".
std::vector<std::string> describe(const std::vector<TracedCall>& calls, const fs::path& base) {
    std::vector<std::string> lines;
    for (const TracedCall& call : calls) {
        // The relative path is worked out from the text alone, without touching the disk; a call
        // on `base` itself comes out as ".".
        std::string path =
            call.path.empty() ? "" : fs::path(call.path).lexically_relative(base).string();
        // Everything after the marker is replaced, so ".hero.tmp-a1b2c3" becomes
        // ".hero.tmp-XXXXXX" and the expected lines stay the same from run to run.
        if (const std::size_t at = path.find(".tmp-"); at != std::string::npos) {
            path = path.substr(0, at) + ".tmp-XXXXXX";
        }
        std::string line(call_name(call.call));
        if (call.is_exclusive) {
            line += "!";
        }
        lines.push_back(line + " " + path);
    }
    return lines;
}

TEST(AtomicFileCalls, ReplacesThroughAnExclusiveFlushedTemporaryThenFlushesTheFolder) {
    TempDir dir;
    // Saved before the region so that the traced save replaces an existing file and this one's
    // calls stay out of the trace.
    ASSERT_TRUE(write_file_atomic(dir / "settings.ron", "old").has_value());
    std::vector<TracedCall> calls;
    {
        FaultRegion region({.calls = file_calls, .is_tracing = true});
        ASSERT_TRUE(write_file_atomic(dir / "settings.ron", "the new content").has_value());
        // Taken while the region lives; the checks below run after it, so their own file calls are
        // not traced.
        calls = region.trace();
    }
    // The flush before the rename keeps a crash from leaving the new name on unwritten content,
    // and the folder flush makes the rename itself last. The folder's close has no line because
    // only closes of regular files and sockets are counted.
    const std::vector<std::string> expected = {
        "open! .settings.ron.tmp-XXXXXX", "chmod .settings.ron.tmp-XXXXXX",
        "write .settings.ron.tmp-XXXXXX", "flush .settings.ron.tmp-XXXXXX",
        "close .settings.ron.tmp-XXXXXX", "rename settings.ron",
        "open .",                         "flush .",
    };
    EXPECT_EQ(describe(calls, dir.path()), expected);
    EXPECT_EQ(read_file(dir / "settings.ron"), "the new content");
}

TEST(AtomicFileCalls, FlushesEveryNewFolderIntoItsParent) {
    TempDir dir;
    // With "config" already there, two levels are missing; the last part, "file", names the file
    // to come and gets no folder.
    fs::create_directory(dir / "config");
    std::vector<TracedCall> calls;
    {
        FaultRegion region({.calls = file_calls, .is_tracing = true});
        ASSERT_TRUE(create_parent_dirs(dir / "config" / "cache" / "assets" / "file").has_value());
        calls = region.trace();
    }
    // Each parent is flushed before the next level is made.
    const std::vector<std::string> expected = {
        "mkdir config/cache",        "open config",       "flush config",
        "mkdir config/cache/assets", "open config/cache", "flush config/cache",
    };
    EXPECT_EQ(describe(calls, dir.path()), expected);
}

TEST(AtomicFileCalls, TheNextSaveRemovesAStaleTemporaryAfterTheFolderFlush) {
    TempDir dir;
    write_file(dir / ".hero.tmp-a1b2c3", "cut off");
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // A file just written would carry the current time and not look left over.
    fs::last_write_time(dir / ".hero.tmp-a1b2c3", long_ago);
    std::vector<TracedCall> calls;
    {
        FaultRegion region({.calls = file_calls, .is_tracing = true});
        ASSERT_TRUE(write_file_atomic(dir / "hero", "(class:\"mage\")").has_value());
        calls = region.trace();
    }
    const std::vector<std::string> lines = describe(calls, dir.path());
    // With fewer than two lines, the unsigned `size() - 2` below would wrap around.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "flush .");
    EXPECT_EQ(lines.back(), "unlink .hero.tmp-XXXXXX");
    // The masked name above fits any temporary of "hero"; the folder's content shows that neither
    // the old one nor the save's own remains.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"hero"});
}

}  // namespace
}  // namespace vornhall::test::fault

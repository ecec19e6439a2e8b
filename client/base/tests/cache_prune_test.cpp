// The upkeep of kept asset files: exactly the unlisted digest-named files directly in the
// folder are deleted.

#include "client/base/cache_prune.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/remote_assets.hpp"
#include "client/wc3/format/manifest_file.hpp"

namespace vornhall::base {
namespace {

// Sixteen hex digits and a dash mark a kept file, as in `listed` and `unlisted`; what separates
// these two is the manifest passed to the pruning.
constexpr const char* listed = "0123456789abcdef-listed.mdx";
constexpr const char* unlisted = "fedcba9876543210-old.mdx";

// Fills the folder with both digest-named files and three near misses: one without a digest and
// two that begin with a dot. An `ASSERT` failing here ends this helper, not the test that called
// it.
void fill(const ::vornhall::test::TempDir& folder) {
    for (const char* name :
         {listed, unlisted, "plain.bin", ".0123456789abcdef-x.tmp-abc", ".4242-7.part"}) {
        ASSERT_TRUE(write_file_atomic(folder / name, std::string_view("x")));
    }
    std::filesystem::create_directories(folder / "units");
    // The same unlisted name one level down would be deleted if the pruning went into subfolders.
    ASSERT_TRUE(write_file_atomic(folder / "units" / unlisted, std::string_view("x")));
}

// Builds a manifest naming the given files. The counter keeps the keys distinct ("source/0",
// "source/1"), so no entry overwrites another; the kept file's name is in the value.
std::map<std::string, wc3::ManifestFile> listing(std::initializer_list<const char*> names) {
    std::map<std::string, wc3::ManifestFile> files;
    int i = 0;
    for (const char* name : names) {
        files["source/" + std::to_string(i++)] =
            wc3::ManifestFile{name, wc3::file_kind::Other{}, 1};
    }
    return files;
}

TEST(CachePrune, DeletesOnlyUnlistedDigestNamedFiles) {
    ::vornhall::test::TempDir folder;
    fill(folder);
    ecs::LogCapture log;
    EXPECT_EQ(prune_kept_files(folder.path(), listing({listed})), 1u);
    EXPECT_EQ(log.count("deleted 1 kept asset files the server no longer uses"), 1);
    // The comparison includes the order: dot names, then digits, then letters.
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{".0123456789abcdef-x.tmp-abc", ".4242-7.part", listed,
                                        "plain.bin", "units"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "units" / unlisted));
}

TEST(CachePrune, EmptyManifestDeletesEveryDigestNamedFile) {
    ::vornhall::test::TempDir folder;
    fill(folder);
    // With nothing listed, both digest-named files go, hence 2.
    EXPECT_EQ(prune_kept_files(folder.path(), {}), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / listed));
    EXPECT_TRUE(std::filesystem::exists(folder / "plain.bin"));
}

TEST(CachePrune, MissingFolderDeletesNothingQuietly) {
    ::vornhall::test::TempDir folder;
    ecs::LogCapture log;
    EXPECT_EQ(prune_kept_files(folder / "absent", {}), 0u);
    EXPECT_EQ(log.count("deleted"), 0);
}

TEST(CachePrune, UndecodableManifestStartsNothing) {
    ::vornhall::test::TempDir folder;
    fill(folder);
    RemoteAssetReader reader(folder.path(), std::make_shared<const std::string>("http://x"),
                             std::make_shared<FetchLimiter>(16));
    const std::vector<std::uint8_t> junk{'K', 'Y', 'R', 'I', 9, 0, 0, 0};
    start_cache_prune(reader, junk);
    const std::vector<std::uint8_t> empty = wc3::write_manifest_file(wc3::ManifestAsset{});
    RemoteAssetReader nowhere(std::nullopt, std::make_shared<const std::string>("http://x"),
                              std::make_shared<FetchLimiter>(16));
    // This manifest is valid and lists nothing, so with a folder it would delete both digest-named
    // files; the reader without a folder is what stops it.
    start_cache_prune(nowhere, empty);
    // The calls above give nothing to wait on, so the pause leaves a wrongly started pruning time
    // to delete files before the checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(std::filesystem::exists(folder / unlisted));
    EXPECT_TRUE(std::filesystem::exists(folder / listed));
}

}  // namespace
}  // namespace vornhall::base

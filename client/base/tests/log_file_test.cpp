#include "client/base/log_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::base {
namespace {

/// Sets the three cache variables for one test and puts them back afterwards.
class CacheEnvironment : public ::testing::Test {
protected:
    ::vornhall::test::ScopedEnvironment environment_{"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"};
};

TEST_F(CacheEnvironment, FolderFollowsTheVariablesInOrder) {
    EXPECT_EQ(cache_dir(), std::nullopt);
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(cache_dir(), std::filesystem::path("/home/ann/.cache/vornhall"));
    setenv("XDG_CACHE_HOME", "/xdg", 1);
    EXPECT_EQ(cache_dir(), std::filesystem::path("/xdg/vornhall"));
    setenv("LOCALAPPDATA", "/local", 1);
    EXPECT_EQ(cache_dir(), std::filesystem::path("/local/vornhall"));
    // An empty or relative value is no folder: the next variable decides.
    for (const char* value : {"", ".", "cache", "./cache"}) {
        setenv("LOCALAPPDATA", value, 1);
        EXPECT_EQ(cache_dir(), std::filesystem::path("/xdg/vornhall")) << value;
    }
}

TEST_F(CacheEnvironment, AnEmptyOrRelativeXdgFolderCountsAsUnset) {
    setenv("HOME", "/home/ann", 1);
    for (const char* value : {"", ".", "cache", "./cache", "~/cache"}) {
        setenv("XDG_CACHE_HOME", value, 1);
        EXPECT_EQ(cache_dir(), std::filesystem::path("/home/ann/.cache/vornhall")) << value;
    }
    unsetenv("HOME");
    setenv("XDG_CACHE_HOME", "", 1);
    EXPECT_EQ(cache_dir(), std::nullopt);
    EXPECT_EQ(open_client_log(), std::nullopt);
}

TEST_F(CacheEnvironment, NoFolderMeansNoLogFile) {
    EXPECT_EQ(open_client_log(), std::nullopt);
}

TEST_F(CacheEnvironment, EachStartKeepsOnlyItsOwnLines) {
    ::vornhall::test::TempDir dir;
    setenv("LOCALAPPDATA", (dir.path() / "not" / "yet").c_str(), 1);
    const std::filesystem::path file = dir.path() / "not" / "yet" / "vornhall" / "client.log";

    std::optional<spdlog::sink_ptr> first = open_client_log();
    ASSERT_TRUE(first.has_value());
    log::info("client", "first start");
    log::remove_sink(*first);
    // NOTE: the first start's process ends: its file is closed.
    first.reset();

    std::optional<spdlog::sink_ptr> second = open_client_log();
    ASSERT_TRUE(second.has_value());
    log::info("client", "second start");
    log::remove_sink(*second);

    std::string text = ::vornhall::test::read_file(file);
    EXPECT_EQ(text.find("first start"), std::string::npos);
    EXPECT_NE(text.find("info client: second start"), std::string::npos) << text;
}

TEST_F(CacheEnvironment, ASecondInstanceOrALinkedLogGetsAFileOfItsOwn) {
    ::vornhall::test::TempDir dir;
    setenv("LOCALAPPDATA", dir.path().c_str(), 1);
    const std::filesystem::path folder = dir.path() / "vornhall";

    std::optional<spdlog::sink_ptr> first = open_client_log();
    ASSERT_TRUE(first.has_value());
    log::info("client", "the first instance");
    // NOTE: opened again while the first is open, as a second instance would.
    std::optional<spdlog::sink_ptr> second = open_client_log();
    ASSERT_TRUE(second.has_value());
    log::info("client", "both instances");
    log::remove_sink(*first);
    log::remove_sink(*second);
    first.reset();
    second.reset();
    EXPECT_NE(::vornhall::test::read_file(folder / "client.log").find("the first instance"),
              std::string::npos);
    EXPECT_EQ(::vornhall::test::read_file(folder / "client-2.log").find("the first instance"),
              std::string::npos);
    EXPECT_NE(::vornhall::test::read_file(folder / "client-2.log").find("both instances"),
              std::string::npos);

    std::filesystem::remove(folder / "client.log");
    ::vornhall::test::write_file(dir.path() / "precious.txt", "keep me");
    std::filesystem::create_symlink(dir.path() / "precious.txt", folder / "client.log");
    std::optional<spdlog::sink_ptr> linked = open_client_log();
    ASSERT_TRUE(linked.has_value());
    log::info("client", "a linked log");
    log::remove_sink(*linked);
    linked.reset();
    EXPECT_EQ(::vornhall::test::read_file(dir.path() / "precious.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "client.log"));
    EXPECT_NE(::vornhall::test::read_file(folder / "client-2.log").find("a linked log"),
              std::string::npos);
}

}  // namespace
}  // namespace vornhall::base

/*
 * Checks how a config name becomes a path, and how the file there is read, written, copied and
 * deleted. Each test begins with the three folder variables cleared and sets those it needs. The
 * functions look the folder up in the environment on each call, so changing a variable between two
 * calls redirects the second. Problems come back as values: a read gives nothing, while a write,
 * copy or delete gives an error text.
 */
#include "client/base/config_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::base {
namespace {

/// Clears the config variables for one test and puts them back afterwards.
class ConfigFiles : public ::testing::Test {
protected:
    ::vornhall::test::ScopedEnvironment environment_{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
};
    ::vornhall::test::TempDir dir_;

// The variables are set from the weakest to the strongest and left set, so each step shows the new
// one winning over those before it. Only the `HOME` path gains a ".config" part.
TEST_F(ConfigFiles, FolderFollowsTheVariablesInOrder) {
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(config_file_path("session"),
              std::filesystem::path("/home/ann/.config/vornhall/session.ron"));
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(config_file_path("session"), std::filesystem::path("/xdg/vornhall/session.ron"));
    setenv("APPDATA", "/roaming", 1);
    EXPECT_EQ(config_file_path("session"),
              std::filesystem::path("/roaming/vornhall/session.ron"));
}

TEST_F(ConfigFiles, AnEmptyOrRelativeXdgFolderCountsAsUnset) {
    setenv("HOME", "/home/ann", 1);
    // "~/config" counts as relative because a shell expands the tilde, not the file system.
    for (const char* value : {"", ".", "config", "./config", "~/config"}) {
        setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(config_file_path("settings"),
                  std::filesystem::path("/home/ann/.config/vornhall/settings.ron"))
            << value;
        // The platform's own variable is held to the same rule, before the XDG one.
        setenv("APPDATA", value, 1);
        EXPECT_EQ(config_file_path("settings"),
                  std::filesystem::path("/home/ann/.config/vornhall/settings.ron"))
            << value;
        // Without this, the next round would test its XDG value with `APPDATA` still set.
        unsetenv("APPDATA");
    }
    // An empty `APPDATA` has to pass the search on to the XDG folder, not end it.
    setenv("APPDATA", "", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(config_file_path("settings"), std::filesystem::path("/xdg/vornhall/settings.ron"));
    unsetenv("APPDATA");
    unsetenv("HOME");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(config_file_path("settings"), std::nullopt);
    EXPECT_EQ(write_config_file("settings", "()").error(), "no config folder");
}

TEST_F(ConfigFiles, NoFolderMeansNothingKept) {
    EXPECT_EQ(read_config_file("session"), std::nullopt);
    EXPECT_EQ(write_config_file("session", "x").error(), "no config folder");
    EXPECT_EQ(delete_config_file("session").error(), "no config folder");
}

TEST_F(ConfigFiles, WritesReadsAndDeletes) {
    setenv("HOME", (dir_.path() / "home").c_str(), 1);
    ASSERT_TRUE(write_config_file("settings", "a much longer first text"));
    // The second text is shorter, so an overwrite that didn't cut the file would leave the tail of
    // the first behind.
    ASSERT_TRUE(write_config_file("settings", "short"));
    EXPECT_EQ(read_config_file("settings"), "short");

    std::filesystem::path file = dir_.path() / "home" / ".config" / "vornhall" / "settings.ron";
    // The mask keeps the nine read, write and execute bits, which must come to 0600.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_TRUE(delete_config_file("settings"));
    EXPECT_EQ(read_config_file("settings"), std::nullopt);
    // Deleting a file that doesn't exist counts as success.
    EXPECT_TRUE(delete_config_file("never-written"));
}

TEST_F(ConfigFiles, InvalidUtf8ReadsAsNothing) {
    setenv("APPDATA", dir_.path().c_str(), 1);
    std::filesystem::create_directories(dir_.path() / "vornhall");
    // The byte 0xFF can't occur in valid UTF-8.
    std::ofstream(dir_.path() / "vornhall" / "guest.ron", std::ios::binary) << "ok\xff";
    EXPECT_EQ(read_config_file("guest"), std::nullopt);
}

TEST_F(ConfigFiles, CopiesAnyBytesAsideAndSaysWhenThereIsNothingToCopy) {
    EXPECT_EQ(copy_config_file("ignored", "ignored.bad").error(), "no config folder");
    setenv("APPDATA", dir_.path().c_str(), 1);
    // A copy has three outcomes: an error, `false` when there is no source file, and `true` when
    // it was made.
    EXPECT_EQ(copy_config_file("ignored", "ignored.bad"), false);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "vornhall" / "ignored.bad.ron"));

    std::filesystem::create_directories(dir_.path() / "vornhall");
    // The explicit length of 9 takes in the zero byte and the bracket after it; without it the
    // string would end after 7 bytes.
    const std::string bytes("[\"Ann\"\xff\0]", 9);
    std::ofstream(dir_.path() / "vornhall" / "ignored.ron", std::ios::binary) << bytes;
    EXPECT_EQ(copy_config_file("ignored", "ignored.bad"), true);
    std::ifstream copy(dir_.path() / "vornhall" / "ignored.bad.ron", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), bytes);
    EXPECT_EQ(std::filesystem::status(dir_.path() / "vornhall" / "ignored.bad.ron").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // This tests whether the result holds a value at all, so it demands an error; a returned
    // `false` would fail here.
    EXPECT_FALSE(copy_config_file("ignored", "../ignored"));
}

TEST_F(ConfigFiles, AFileKeptAsALinkStaysALink) {
    ::vornhall::test::TempDir home;
    setenv("APPDATA", home.path().c_str(), 1);
    const std::filesystem::path folder = home.path() / "vornhall";
    const std::filesystem::path mine = home.path() / "dotfiles";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(mine);
    ::vornhall::test::write_file(mine / "settings.ron", "(old: 1)");
    std::filesystem::create_symlink(mine / "settings.ron", folder / "settings.ron");
    // A relative target is resolved from the link's own folder, so this one leads to
    // "dotfiles/hero.ron", which doesn't exist until the write below.
    std::filesystem::create_symlink("../dotfiles/hero.ron", folder / "hero.ron");
    std::filesystem::create_symlink(mine / "never-written.ron", folder / "session.ron");
    // A link to itself has no final target, so the write has to fail instead of following it
    // endlessly.
    std::filesystem::create_symlink("loop.ron", folder / "loop.ron");

    ASSERT_TRUE(write_config_file("settings", "(new: 2)"));
    ASSERT_TRUE(write_config_file("hero", "(email: \"a\", class: \"mage\")"));
    ASSERT_TRUE(write_config_file("session", "(token: \"t\")"));
    EXPECT_FALSE(write_config_file("loop", "()"));

    for (const char* name : {"settings.ron", "hero.ron", "session.ron"}) {
        // Renaming a new file over the link would have turned it into a plain file and left the
        // target with its old text.
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
    }
    EXPECT_EQ(::vornhall::test::read_file(mine / "settings.ron"), "(new: 2)");
    EXPECT_EQ(read_config_file("settings"), "(new: 2)");
    EXPECT_EQ(read_config_file("hero"), "(email: \"a\", class: \"mage\")");
    EXPECT_EQ(::vornhall::test::read_file(mine / "never-written.ron"), "(token: \"t\")");
    // The exact listing also shows that no temporary file stays beside the targets.
    EXPECT_EQ(home.entries(mine),
              (std::vector<std::string>{"hero.ron", "never-written.ron", "settings.ron"}));
}

TEST_F(ConfigFiles, NamesCannotLeaveTheFolder) {
    setenv("APPDATA", dir_.path().c_str(), 1);
    // The backslash is refused too, though Linux allows it in a file name.
    for (std::string_view name : {"", ".", "..", "../session", "a/b", "a\\b", "/etc/passwd"}) {
        EXPECT_EQ(config_file_path(name), std::nullopt) << name;
        EXPECT_EQ(read_config_file(name), std::nullopt) << name;
        EXPECT_FALSE(write_config_file(name, "x")) << name;
        EXPECT_FALSE(delete_config_file(name)) << name;
    }
    // The length keeps the zero byte in the name; as a C string it would be cut to "a".
    EXPECT_FALSE(write_config_file(std::string_view("a\0b", 3), "x"));
    EXPECT_TRUE(write_config_file("match-history-ann@example.com", "[]"));
}

}  // namespace
}  // namespace vornhall::base

// The config and cache folders when HOME can't be used: an empty, relative or missing HOME is
// no folder at all (nothing lands in the folder the game was started from), and the start says
// which folder is missing and why.

#include "client/base/user_folders.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/config_files.hpp"
#include "client/base/log_file.hpp"

namespace vornhall::base {
namespace {

// Points HOME at values that are not absolute paths and checks the folder lookups, a config write,
// the opening of the client log and the start's log lines. The tests set only the variables they
// need, so they count on the fixture leaving no usable path in the five it names. The first test
// works inside an empty temporary folder to catch stray files, and the second reads the messages
// through a log capture.
class UnusableHome : public ::testing::Test {
protected:
    ::vornhall::test::ScopedEnvironment environment_{"APPDATA", "XDG_CONFIG_HOME", "LOCALAPPDATA",
                                                     "XDG_CACHE_HOME", "HOME"};
};

TEST_F(UnusableHome, AnEmptyRelativeOrMissingHomeIsNoFolderAndNothingIsWrittenHere) {
    ::vornhall::test::TempDir start;
    // The working directory belongs to the whole process, so it is put back at the end. The loop
    // uses EXPECT, not ASSERT, so a failed check still reaches that step.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(start.path());
    // "." and "home" would resolve inside the start folder. "~/home" counts as relative too, since
    // expanding the tilde is a shell's work.
    for (const std::optional<std::string>& home :
         {std::optional<std::string>(""), std::optional<std::string>("."),
          std::optional<std::string>("home"), std::optional<std::string>("./home"),
          std::optional<std::string>("~/home"), std::optional<std::string>()}) {
        const std::string shown = home ? "\"" + *home + "\"" : std::string("unset");
        // The empty optional stands for a variable that does not exist, which differs from one set
        // to "".
        if (home) {
            setenv("HOME", home->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(config_dir(), std::nullopt) << shown;
        EXPECT_EQ(cache_dir(), std::nullopt) << shown;
        EXPECT_EQ(write_config_file("settings", "()").error(), "no config folder") << shown;
        EXPECT_EQ(open_client_log(), std::nullopt) << shown;
    }
    std::filesystem::current_path(before);
    // Checked once after all six rounds, since anything a round writes stays in the folder until
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(start.path()));
}

TEST_F(UnusableHome, TheStartSaysWhichFolderIsMissingAndWhy) {
    setenv("HOME", "game", 1);
    // A variable that is set but empty is quoted in the message, while the unset APPDATA gets no
    // value there.
    setenv("XDG_CONFIG_HOME", "", 1);
    {
        ecs::LogCapture log;
        log_missing_user_folders();
        const std::string lines = log.text();
        EXPECT_NE(lines.find("no config folder (none of APPDATA, XDG_CONFIG_HOME and HOME holds "
                             "an absolute path, XDG_CONFIG_HOME is \"\", HOME is \"game\"): the "
                             "settings and the sign-in are kept nowhere"),
                  std::string::npos)
            << lines;
        EXPECT_NE(lines.find("no cache folder (none of LOCALAPPDATA, XDG_CACHE_HOME and HOME "
                             "holds an absolute path, HOME is \"game\"): the log, crash reports, "
                             "streamed assets and recordings are kept nowhere"),
                  std::string::npos)
            << lines;
    }
    // NOTE: a usable cache folder alone leaves only the config folder's line.
    setenv("XDG_CACHE_HOME", "/xdg-cache", 1);
    ecs::LogCapture log;
    // HOME is still "game" and XDG_CONFIG_HOME still "", so the config line must come again while
    // the cache line goes.
    log_missing_user_folders();
    EXPECT_EQ(log.count("no config folder"), 1) << log.text();
    EXPECT_EQ(log.count("no cache folder"), 0) << log.text();
    // An absolute HOME is enough for the config folder although XDG_CONFIG_HOME is still empty, so
    // nothing is logged.
    setenv("HOME", "/home/ann", 1);
    ecs::LogCapture quiet;
    log_missing_user_folders();
    EXPECT_EQ(quiet.text(), "");
}

}  // namespace
}  // namespace vornhall::base

// Opening a link: the browser program gets the link as its one argument, untouched by any
// shell, and is looked for only in absolute folders of PATH.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/open_url.hpp"

namespace vornhall::base {
namespace {

/// A stand-in browser in `folder` that writes its argument count and first argument to the
/// file "opened" beside it (with shell built-ins only: PATH holds nothing else).
void install_fake_browser(const std::filesystem::path& folder) {
    const std::filesystem::path program = folder / "xdg-open";
    {
        std::ofstream out(program);
        out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << (folder / "opened").string()
            << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

/// Waits up to five seconds for `path` to hold `content`.
bool comes_to_hold(const std::filesystem::path& path, const std::string& content) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (::vornhall::test::read_file(path) == content) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::vornhall::test::read_file(path) == content;
}

/// Changes the working directory for its lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& to)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~WorkingDirectory() { std::filesystem::current_path(old_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path old_;
};

TEST(OpenUrl, TheBrowserGetsTheLinkAsItsOneArgumentWithNoShell) {
    ::vornhall::test::ScopedEnvironment environment{"PATH"};
    ::vornhall::test::TempDir bin;
    install_fake_browser(bin.path());
    ::setenv("PATH", bin.path().c_str(), 1);

    const std::string link = "https://a.test/x?y=1&z=$(touch${IFS}pwned);`id`";
    open_url(link);
    EXPECT_TRUE(comes_to_hold(bin / "opened", "1\n" + link + "\n"))
        << ::vornhall::test::read_file(bin / "opened");
    EXPECT_FALSE(std::filesystem::exists(bin / "pwned"));
}

TEST(OpenUrl, ABrowserInARelativeFolderOfPathIsNotRun) {
    ::vornhall::test::ScopedEnvironment environment{"PATH"};
    ::vornhall::test::TempDir root;
    std::filesystem::create_directory(root / "bin");
    install_fake_browser(root / "bin");
    const WorkingDirectory here(root.path());

    for (const char* path : {"bin", "./bin", ":bin", "bin:"}) {
        SCOPED_TRACE(path);
        ::setenv("PATH", path, 1);
        ecs::LogCapture log;
        open_url("https://a.test/");
        EXPECT_EQ(log.count("couldn't open https://a.test/: xdg-open is not installed"), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(root / "bin" / "opened"));
}

TEST(OpenUrl, ALinkThatIsNotAWebLinkIsLoggedAndNotOpened) {
    ::vornhall::test::ScopedEnvironment environment{"PATH"};
    ::vornhall::test::TempDir bin;
    install_fake_browser(bin.path());
    ::setenv("PATH", bin.path().c_str(), 1);

    ecs::LogCapture log;
    open_url("file:///etc/passwd");
    EXPECT_EQ(log.count("couldn't open file:///etc/passwd: not a web link"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(bin / "opened"));
}

}  // namespace
}  // namespace vornhall::base

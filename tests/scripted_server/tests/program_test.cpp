// The standalone program: it serves a named scenario, says where, and stops when asked.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/http.hpp"
#include "net/runtime.hpp"

namespace vornhall::scripted {
namespace {

/// The program started with `args`, its standard output read through a pipe.
struct Started {
    // Above zero only while a child is still to be reaped. Whoever waits for it sets this back to
    // -1, so that the destructor never signals a number the system may have given to another
    // process.
    pid_t pid = -1;
    // The pipe's read end, or -1 once a test has closed it, which keeps the destructor from
    // closing it twice.
    int output = -1;

    explicit Started(const std::vector<std::string>& args) {
        int pipe_ends[2];
        EXPECT_EQ(::pipe(pipe_ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        std::vector<char*> argv;
        std::string program = VORNHALL_SCRIPTED_SERVER;
        argv.push_back(program.data());
        // posix_spawn takes mutable char pointers, so `argv` points into these copies; they must
        // stay alive and unresized until the spawn returns.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // posix_spawn returns the error number itself, so 0 is the only success.
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);
        // With the parent's write end closed, a read here reports end of file once the child is
        // gone instead of blocking.
        output = pipe_ends[0];
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0) {
            ::close(output);
        }
    }

    /// The first line written, waiting at most 20 s.
    std::string first_line() const {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polling in slices of 100 ms lets the deadline be checked even when the program writes
        // nothing.
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{output, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c = 0;
            // One byte at a time, so nothing past the newline is consumed. End of file also ends
            // the line, so a program that exits silently yields "".
            if (::read(output, &c, 1) != 1 || c == '\n') {
                break;
            }
            line.push_back(c);
        }
        return line;
    }

    /// The exit status after SIGTERM (or the program's own end).
    int stop() {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        // Death by a signal gives -1, so expecting 0 proves that the program handled SIGTERM and
        // returned by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(ScriptedServerProgram, ServesANamedScenarioAndSaysWhere) {
    Started program({"--scenario", "town"});
    const std::string line = program.first_line();
    const std::string prefix = "serving the town scenario at ";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    const std::string address = line.substr(prefix.size());
    EXPECT_TRUE(address.starts_with("http://127.0.0.1:"));
    net::NetRuntime runtime("test http");
    std::expected<net::JsonAnswer, net::NetError> discovery =
        runtime
            .spawn(net::post_json(address,
                                  net::HttpRequest{net::HttpMethod::Get, "/api/transport", {}, {}}))
            .get();
    ASSERT_TRUE(discovery.has_value());
    EXPECT_EQ(discovery->status, 200);
    EXPECT_EQ(program.stop(), 0);
}

// Reads the signal's disposition from /proc instead of trying to time a broken write. Waiting for
// the first line makes sure the program is already serving by then.
TEST(ScriptedServerProgram, APeerThatLeavesMidWriteCannotEndIt) {
    Started program({"--scenario", "town"});
    ASSERT_FALSE(program.first_line().empty());
    // SIGPIPE is ignored: a write to a connection or pipe whose reader left fails with EPIPE.
    const std::string path = "/proc/" + std::to_string(program.pid) + "/status";
    std::FILE* status = std::fopen(path.c_str(), "r");
    ASSERT_NE(status, nullptr);
    char line[256];
    unsigned long long ignored = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "SigIgn: %llx", &ignored) == 1) {
            break;
        }
    }
    std::fclose(status);
    // The mask holds signal n in bit n - 1: SIGPIPE is 13 on Linux, so bit 12, 0x1000. Had no
    // SigIgn line been found, `ignored` would still be 0 and this would fail.
    EXPECT_NE(ignored & (1ULL << (SIGPIPE - 1)), 0u);
    // Its output's reader leaves too; it still stops cleanly when asked.
    ::close(program.output);
    program.output = -1;
    EXPECT_EQ(program.stop(), 0);
}

TEST(ScriptedServerProgram, RefusesAnUnknownScenario) {
    Started program({"--scenario", "moon"});
    EXPECT_EQ(program.first_line(), "");
    // Waits without stop(), whose SIGTERM could arrive before the program's own exit and replace
    // the status under test.
    int status = 0;
    ::waitpid(program.pid, &status, 0);
    program.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace vornhall::scripted
